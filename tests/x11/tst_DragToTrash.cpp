#include "GioHome.h"
#include "Process.h"
#include "ScratchDir.h"
#include "X11Session.h"
#include "panels/CollectorView.h"
#include "style/Icons.h"
#include "style/Theme.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTest>

#include <algorithm>

// The real executable on a temporary folder with a trash of its own: a tile is dragged onto the
// collector strip with the X server's pointer, "Move to Trash" is pressed, and an independent trash
// client (trash-cli's trash-list) finds the file in the trash, while the rescanned treemap no longer
// shows it.

using namespace orvane;
using namespace orvane::test;

namespace {

// The treemap area's background around the canvas.
const QRgb AreaBackground = qRgb(20, 20, 28);
constexpr int AreaInset = 6;

bool isBackground(QRgb pixel) {
    return (pixel & 0xffffff) == (AreaBackground & 0xffffff);
}

// The treemap canvas in a window screenshot: the area's background frames it 6 pixels wide, so the
// first and last rows with a long run of it are the area's top and bottom margins.
std::optional<QRect> findCanvas(const QImage& image) {
    std::optional<QRect> area;
    for (int y = 0; y < image.height(); ++y) {
        int run = 0;
        for (int x = 0; x < image.width(); ++x) {
            run = isBackground(image.pixel(x, y)) ? run + 1 : 0;
            if (run < 200 || (x + 1 < image.width() && isBackground(image.pixel(x + 1, y))))
                continue;
            const QRect row(x - run + 1, y, run, 1);
            area = area ? area->united(row) : row;
            break;
        }
    }
    if (!area || area->height() < 100)
        return std::nullopt;
    return area->adjusted(AreaInset, AreaInset, -AreaInset, -AreaInset);
}

// How many tiles a line through the canvas crosses: runs of at least 8 pixels that are not ground.
int tilesAlong(const QImage& image, QPoint from, QPoint step, int length) {
    int tiles = 0;
    int run = 0;
    for (int i = 0; i < length; ++i, from += step) {
        run = x11::isCanvasGround(image.pixel(from)) ? 0 : run + 1;
        if (run == 8)
            ++tiles;
    }
    return tiles;
}

// Tiles of the canvas crossed by its vertical or its horizontal centre line, whichever crosses more.
int tilesInCanvas(const QImage& image, const QRect& canvas) {
    const QPoint centre = canvas.center();
    return std::max(tilesAlong(image, QPoint(centre.x(), canvas.top()), QPoint(0, 1), canvas.height()),
                    tilesAlong(image, QPoint(canvas.left(), centre.y()), QPoint(1, 0), canvas.width()));
}

QString artifacts() {
    return QStringLiteral(ORVANE_ARTIFACT_DIR);
}

} // namespace

class tst_DragToTrash : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        Theme::applyDarkAppearance(*qApp);
        Icons::installTheme();
    }

    void dragTileToCollectorThenTrashIt() {
        // The application and trash-list share a trash of their own, on the same file system as the data.
        const GioHome home;
        QVERIFY(home.isValid());
        const ScratchDir& scratch = home.folder();
        QVERIFY(scratch.makeFile("data/victim.bin", 9'000'000));
        QVERIFY(scratch.makeFile("data/keep.bin", 1'000'000));
        const QByteArray victim = scratch.filePath("data/victim.bin");

        x11::LaunchedApp orvane(QStringLiteral(ORVANE_EXECUTABLE),
                                {QFile::decodeName(scratch.filePath("data"))}, scratch.path());
        QByteArray window;
        QVERIFY2(orvane.waitUntil([&] { return !(window = x11::windows().value(0)).isEmpty(); }, 30),
                 qPrintable(orvane.report()));
        QImage screen;
        std::optional<QRect> canvas;
        QVERIFY2(orvane.waitUntil(
                     [&] {
                         canvas = findCanvas(screen = x11::capture(window));
                         return canvas && x11::showsTiles(screen, *canvas);
                     },
                     60),
                 qPrintable(orvane.report()));
        QVERIFY(x11::keep(screen, artifacts(), QStringLiteral("drag-to-trash-start.png")));
        QCOMPARE(tilesInCanvas(screen, *canvas), 2);
        const QPoint origin = x11::geometry(window).topLeft();
        const QSize size = screen.size();

        // Hover the large tile: the detail panel describes it.
        const QPoint onVictim =
            origin + QPoint(canvas->center().x(), canvas->top() + canvas->height() * 2 / 5);
        QVERIFY(x11::movePointer(onVictim));
        QImage hovered;
        QVERIFY(orvane.waitUntil(
            [&] {
                hovered = x11::capture(window);
                return x11::differingPixels(hovered, QRect(size.width() - 200, canvas->top(), 180, 200),
                                            screen) > 200;
            },
            10));
        QVERIFY(x11::keep(hovered, artifacts(), QStringLiteral("drag-to-trash-hover.png")));

        // Drag it onto the empty collector strip at the window's bottom.
        const QPoint onStrip =
            origin + QPoint(size.width() / 2, size.height() - CollectorView::EmptyStripHeight / 2);
        QVERIFY(x11::dragWithPointer(onVictim, onStrip));
        // Off the treemap and the strip, so that neither shows a hover.
        QVERIFY(x11::movePointer(origin + QPoint(size.width() - 20, canvas->bottom() - 10)));

        // The strip as this build draws it for the one collected item: count line, size, chip, buttons.
        CollectorView expected;
        expected.setItems({CollectorItem{QUuid::createUuid(), "victim.bin", victim, 9'000'000, false}});
        expected.resize(size.width(), expected.sizeHint().height());
        expected.move(-2 * size.width(), -2 * size.height());
        expected.show();
        QVERIFY(QTest::qWaitForWindowExposed(&expected) || expected.isVisible());
        const QImage strip = expected.grab().toImage();
        const QRect stripOnScreen(0, size.height() - strip.height(), strip.width(), strip.height());
        QImage collected;
        QVERIFY2(orvane.waitUntil(
                     [&] {
                         collected = x11::capture(window);
                         return x11::differingPixels(collected, stripOnScreen, strip,
                                                     stripOnScreen.topLeft()) == 0;
                     },
                     10),
                 qPrintable(QStringLiteral("strip differs in %1 pixels")
                                .arg(x11::differingPixels(collected, stripOnScreen, strip,
                                                          stripOnScreen.topLeft()))));
        QVERIFY(x11::keep(collected, artifacts(), QStringLiteral("drag-to-trash-collected.png")));

        auto* moveToTrash = expected.findChild<QPushButton*>(QStringLiteral("moveToTrash"));
        const QPoint button = moveToTrash->mapTo(&expected, moveToTrash->rect().center());
        QVERIFY(x11::movePointer(origin + stripOnScreen.topLeft() + button));
        QVERIFY(x11::xdotool({"click", "1"}));

        // An independent client of the trash finds the file there, and it is gone from its folder (the
        // record is written first, the file moved after it).
        QVERIFY2(orvane.waitUntil(
                     [&] {
                         return runProcess(QStringLiteral("trash-list"), {}).output.contains(victim) &&
                                !QFile::exists(QFile::decodeName(victim));
                     },
                     20),
                 qPrintable(orvane.report()));
        QVERIFY(QFile::exists(QFile::decodeName(scratch.filePath("data/keep.bin"))));

        // The tree is scanned again: the canvas holds one tile, the file that stayed.
        QVERIFY(x11::movePointer(origin + QPoint(size.width() - 20, 10)));
        QImage rescanned;
        QVERIFY2(orvane.waitUntil(
                     [&] {
                         rescanned = x11::capture(window);
                         const std::optional<QRect> now = findCanvas(rescanned);
                         return now && tilesInCanvas(rescanned, *now) == 1;
                     },
                     30),
                 qPrintable(orvane.report()));
        QVERIFY(x11::keep(rescanned, artifacts(), QStringLiteral("drag-to-trash-rescanned.png")));
    }
};

QTEST_MAIN(tst_DragToTrash)
#include "tst_DragToTrash.moc"
