#include "ScratchDir.h"
#include "X11Session.h"
#include "style/Theme.h"

#include <QTest>

#include <memory>

// The real executable on a small folder: hover a folder tile, click it, go back with Escape, open the
// context menu; and the same by keyboard. A screenshot of each step is kept as an artefact.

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

// Where the tiles are compared: the canvas reaches from its corner to 6 pixels before the area's
// right and bottom edges, and the region stays well inside it, clear of the focus ring along its
// edges that a click brings.
QRect tilesRegion(const QPoint& canvas) {
    return {canvas + QPoint(4, 4), QSize(300, 200)};
}

QString artifacts() {
    return QStringLiteral(ORVANE_ARTIFACT_DIR);
}

} // namespace

class tst_TreemapScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<ScratchDir> m_scratch;
    std::unique_ptr<x11::LaunchedApp> m_orvane;

    // What the window showed once the treemap came up.
    struct Shown {
        QByteArray window;
        QImage screen;  // that first capture
        QPoint canvas;  // the canvas's corner in it
        QRect tiles;    // where tiles are compared
        QRect onScreen; // the window on the screen
    };
    Shown m_shown;

    // Starts the application on a folder of media and waits until its window shows the treemap's tiles.
    void start() {
        m_scratch = std::make_unique<ScratchDir>();
        QVERIFY(x11::fillWithMedia(*m_scratch));
        m_orvane = std::make_unique<x11::LaunchedApp>(QStringLiteral(ORVANE_EXECUTABLE),
                                                      QStringList{QFile::decodeName(m_scratch->path())});
        QByteArray window;
        QVERIFY2(m_orvane->waitUntil([&] { return !(window = x11::windows().value(0)).isEmpty(); }, 30),
                 qPrintable(m_orvane->report()));
        QImage screen;
        std::optional<QPoint> canvas;
        QVERIFY2(m_orvane->waitUntil(
                     [&] {
                         canvas = findCanvas(screen = x11::capture(window));
                         return canvas && x11::showsTiles(screen, tilesRegion(*canvas));
                     },
                     60),
                 qPrintable(m_orvane->report()));
        m_shown = {window, screen, *canvas, tilesRegion(*canvas), x11::geometry(window)};
    }

private Q_SLOTS:
    void cleanup() {
        m_orvane.reset();
        m_scratch.reset();
    }

    void hoverClickEscapeAndMenu() {
        start();
        if (QTest::currentTestFailed())
            return;
        x11::LaunchedApp& orvane = *m_orvane;
        const auto& [window, screen, canvas, tiles, onScreen] = m_shown;

        // The largest entry, Videos, is laid out at the canvas's top-left corner: its header strip
        // lies 12 pixels down.
        const QPoint header = onScreen.topLeft() + canvas + QPoint(40, 12);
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

    // A click gives the canvas focus but no ring, as desktops do; the first arrow key shows the ring in
    // the accent colour and the current tile, the arrows move it, Return drills down, Backspace comes
    // back and the Menu key opens one menu.
    void keyboard() {
        start();
        if (QTest::currentTestFailed())
            return;
        x11::LaunchedApp& orvane = *m_orvane;
        const auto& [window, screen, canvas, tiles, onScreen] = m_shown;
        const QPoint onTheRing = canvas + QPoint(0, 100);
        const auto ringShown = [&](const QImage& image) {
            const QColor shown = image.pixelColor(onTheRing);
            const QColor accent = orvane::Theme::blue();
            return qAbs(shown.red() - accent.red()) <= 8 && qAbs(shown.green() - accent.green()) <= 8 &&
                   qAbs(shown.blue() - accent.blue()) <= 8;
        };
        QVERIFY(!ringShown(screen));

        // Without a window manager the window gets the keyboard only when asked. A middle click gives
        // focus without drilling down; the pointer then leaves the window, and its hover with it.
        QVERIFY(x11::xdotool({"windowfocus", "--sync", QString::fromLatin1(window)}));
        QVERIFY(x11::movePointer(onScreen.topLeft() + canvas + QPoint(40, 12)));
        QVERIFY(x11::xdotool({"click", "2"}));
        QVERIFY(x11::movePointer(QPoint(1590, 1190)));
        QImage focused;
        QVERIFY2(
            orvane.waitUntil(
                [&] { return x11::differingPixels(focused = x11::capture(window), tiles, screen) < 200; },
                10),
            "a tile still hovered");
        QVERIFY2(!ringShown(focused), "a focus ring after a click");

        // The first key shows the ring and the first tile, the largest folder across the top; Down
        // moves on to a tile below it and Up comes back.
        QVERIFY(x11::xdotool({"key", "Right"}));
        QImage first;
        QVERIFY2(orvane.waitUntil(
                     [&] {
                         first = x11::capture(window);
                         return ringShown(first) && x11::differingPixels(first, tiles, focused) > 500;
                     },
                     10),
                 "no focus ring or no current tile");
        QVERIFY(x11::keep(first, artifacts(), QStringLiteral("treemap-keyboard-focus.png")));
        QVERIFY(x11::xdotool({"key", "Down"}));
        QVERIFY2(orvane.waitUntil(
                     [&] { return x11::differingPixels(x11::capture(window), tiles, first) > 500; }, 10),
                 "Down did not move the hover");
        QVERIFY(x11::xdotool({"key", "Up"}));
        QVERIFY2(orvane.waitUntil(
                     [&] { return x11::differingPixels(x11::capture(window), tiles, first) < 200; }, 10),
                 "Up did not come back");

        QVERIFY(x11::xdotool({"key", "Return"}));
        QImage drilled;
        QVERIFY2(
            orvane.waitUntil(
                [&] { return x11::differingPixels(drilled = x11::capture(window), tiles, first) > 5000; },
                10),
            "Return did not drill into the folder");
        QVERIFY(x11::keep(drilled, artifacts(), QStringLiteral("treemap-keyboard-drilled.png")));
        QVERIFY(x11::xdotool({"key", "BackSpace"}));
        // Back at the top the current tile is the first again.
        QVERIFY2(orvane.waitUntil(
                     [&] { return x11::differingPixels(x11::capture(window), tiles, first) < 200; }, 10),
                 "Backspace did not return to the top level");

        const qsizetype windowsBefore = x11::windows().size();
        QVERIFY(x11::xdotool({"key", "Menu"}));
        QVERIFY2(orvane.waitUntil([&] { return x11::windows().size() > windowsBefore; }, 10),
                 "no context menu");
        QTest::qWait(500);
        QCOMPARE(x11::windows().size(), windowsBefore + 1);
        QVERIFY(x11::xdotool({"key", "Escape"}));
        QVERIFY(orvane.waitUntil([&] { return x11::windows().size() == windowsBefore; }, 10));
    }
};

QTEST_MAIN(tst_TreemapScreen)
#include "tst_TreemapScreen.moc"
