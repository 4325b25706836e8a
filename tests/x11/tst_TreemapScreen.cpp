#include "ScratchDir.h"
#include "X11Session.h"

#include <QTest>

// The real executable on a small folder: hover a folder tile, click it, go back with Escape, open the
// context menu, with a screenshot of each step kept as an artefact.

using namespace orvane::test;

namespace {

// The treemap area's background around the canvas.
const QRgb AreaBackground = qRgb(20, 20, 28);

// The top-left corner of the treemap canvas in a window screenshot: the canvas lies 6 pixels inside
// the first row that holds a long run of the area's background.
std::optional<QPoint> findCanvas(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        int run = 0;
        for (int x = 0; x < image.width(); ++x) {
            run = (image.pixel(x, y) & 0xffffff) == (AreaBackground & 0xffffff) ? run + 1 : 0;
            if (run >= 200)
                return QPoint(x - run + 1 + 6, y + 6);
        }
    }
    return std::nullopt;
}

QString artifacts() {
    return QStringLiteral(ORVANE_ARTIFACT_DIR);
}

} // namespace

class tst_TreemapScreen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void hoverClickEscapeAndMenu() {
        ScratchDir scratch;
        QVERIFY(x11::fillWithMedia(scratch));

        x11::LaunchedApp orvane(QStringLiteral(ORVANE_EXECUTABLE), {QFile::decodeName(scratch.path())});
        QByteArray window;
        QVERIFY2(orvane.waitUntil([&] { return !(window = x11::windows().value(0)).isEmpty(); }, 30),
                 qPrintable(orvane.report()));
        QImage screen;
        std::optional<QPoint> canvas;
        QVERIFY2(orvane.waitUntil(
                     [&] { return (canvas = findCanvas(screen = x11::capture(window))).has_value(); }, 60),
                 qPrintable(orvane.report()));
        // The canvas reaches from its corner to 6 pixels before the area's right and bottom edges; the
        // tiles' region compared below stays well inside it.
        const QRect tiles(*canvas, QSize(300, 200));
        const QRect onScreen = x11::geometry(window);

        // The largest entry, Videos, is laid out at the canvas's top-left corner: its header strip
        // lies 12 pixels down.
        const QPoint header = onScreen.topLeft() + *canvas + QPoint(40, 12);
        QVERIFY(x11::movePointer(header));
        QImage hovered;
        QVERIFY2(
            orvane.waitUntil(
                [&] { return x11::differingPixels(hovered = x11::capture(window), tiles, screen) > 500; },
                10),
            "hovering changed nothing");
        QVERIFY(x11::keep(hovered, artifacts(), QStringLiteral("treemap-hover.png")));

        QVERIFY(x11::xdotool({"click", "1"}));
        QImage drilled;
        QVERIFY2(
            orvane.waitUntil(
                [&] { return x11::differingPixels(drilled = x11::capture(window), tiles, hovered) > 5000; },
                10),
            "the click did not drill into the folder");
        QVERIFY(x11::keep(drilled, artifacts(), QStringLiteral("treemap-drilled.png")));

        // Without a window manager the window gets the keyboard only when asked.
        QVERIFY(x11::xdotool({"windowfocus", "--sync", QString::fromLatin1(window), "key", "Escape"}));
        QImage back;
        QVERIFY2(
            orvane.waitUntil(
                [&] { return x11::differingPixels(back = x11::capture(window), tiles, hovered) < 200; }, 10),
            "Escape did not return to the top level");
        QVERIFY(x11::keep(back, artifacts(), QStringLiteral("treemap-escape.png")));

        const qsizetype windowsBefore = x11::windows().size();
        const QImage withoutMenu = x11::capture("root");
        QVERIFY(x11::xdotool({"click", "3"}));
        QVERIFY2(orvane.waitUntil([&] { return x11::windows().size() > windowsBefore; }, 10),
                 "no context menu");
        QImage withMenu;
        QVERIFY2(orvane.waitUntil(
                     [&] {
                         withMenu = x11::capture("root");
                         return x11::differingPixels(withMenu, withMenu.rect(), withoutMenu) > 5000;
                     },
                     10),
                 "the menu was not drawn");
        QVERIFY(x11::keep(withMenu, artifacts(), QStringLiteral("treemap-menu.png")));
        QVERIFY(x11::xdotool({"key", "Escape"}));
        QVERIFY(orvane.waitUntil([&] { return x11::windows().size() == windowsBefore; }, 10));
    }
};

QTEST_MAIN(tst_TreemapScreen)
#include "tst_TreemapScreen.moc"
