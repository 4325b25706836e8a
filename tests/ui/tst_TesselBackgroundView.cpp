/*
 * Tests the drifting, breathing background tiles on two levels. The pure part calls static
 * functions for the palette, the random tiles, their position, depth fade and opacity, and
 * compares the results with numbers worked out by hand. The widget part shows a real view to check
 * when it animates, and renders one into a transparent image to read its alpha with and without a
 * fade mask. The slots share no state: each makes what it needs, and one with a `_data` partner
 * runs once for each of its rows.
 */
#include "app/TesselBackgroundView.h"
#include "app/TesselBlock.h"

#include <QImage>
#include <QSet>
#include <QTest>

#include <numbers>

using namespace orvane;

namespace {

constexpr double Pi = std::numbers::pi;

// A tile that stands still: no drift, and with breathe speed 0 its breathing is fixed by the phase.
TesselBlock stillTile(double xFraction, double yFraction, double phase) {
    // Speeds and amplitudes keep the struct's defaults. The 40 x 30 size is repeated as plain
    // numbers in fadeMaskClearsTheTopThird(), so change both together.
    TesselBlock block;
    block.width = 40;
    block.height = 30;
    block.xFraction = xFraction;
    block.yFraction = yFraction;
    block.color = TesselBlock::palette().first();
    block.phase = phase;
    return block;
}

struct Range {
    double low;
    double high;
};

// Both bounds count as inside. QVERIFY2 returns from this helper only: on a failure the test is
// marked failed, but the caller goes on with its next line.
void verifyIn(double value, Range range, const char* field) {
    QVERIFY2(value >= range.low && value <= range.high, qPrintable(QStringLiteral("%1 = %2 outside [%3, %4]")
                                                                       .arg(QLatin1String(field))
                                                                       .arg(value)
                                                                       .arg(range.low)
                                                                       .arg(range.high)));
}

// Every tile of a set is drawn from the palette.
bool inPalette(const QColor& color) {
    return TesselBlock::palette().contains(color);
}

// Alpha of the pixel at (x, y) after rendering `view` without any window background.
int renderedAlpha(TesselBackgroundView& view, int x, int y) {
    // One image pixel per view pixel, so x and y are plain widget coordinates. A new QImage holds
    // undefined pixels and must be filled before the view is blended onto it.
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    view.render(&image, {}, {}, QWidget::DrawChildren);
    return qAlpha(image.pixel(x, y));
}

} // namespace

class tst_TesselBackgroundView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void paletteHoldsTenOpaqueColours() {
        const QList<QColor> expected = {
            QColor(99, 102, 241), QColor(168, 85, 247), QColor(59, 130, 246), QColor(236, 72, 153),
            QColor(34, 197, 94),  QColor(249, 115, 22), QColor(14, 165, 233), QColor(244, 63, 94),
            QColor(234, 179, 8),  QColor(20, 184, 166),
        };
        QCOMPARE(TesselBlock::palette(), expected);
        for (const QColor& color : TesselBlock::palette())
            QCOMPARE(color.alpha(), 255);
    }

    void generateEndsWithTheFixedTile_data() {
        QTest::addColumn<qsizetype>("count");
        QTest::addColumn<qsizetype>("expectedSize");
        // The count covers the random tiles only; the fixed one comes on top, so 80 gives 81. Zero
        // and negative counts still leave the fixed tile, which keeps last() valid on the result.
        QTest::newRow("none") << qsizetype(0) << qsizetype(1);
        QTest::newRow("start screen") << qsizetype(80) << qsizetype(81);
        QTest::newRow("negative") << qsizetype(-5) << qsizetype(1);
    }

    void generateEndsWithTheFixedTile() {
        QFETCH(qsizetype, count);
        QFETCH(qsizetype, expectedSize);
        const QList<TesselBlock> blocks = TesselBlock::generate(count);
        QCOMPARE(blocks.size(), expectedSize);

        const TesselBlock& last = blocks.last();
        QCOMPARE(last.width, 180.0);
        QCOMPARE(last.height, 110.0);
        QCOMPARE(last.xDriftSpeed, 0.1);
        QCOMPARE(last.yDriftSpeed, 0.08);
        QCOMPARE(last.breatheSpeed, 0.4);
        QCOMPARE(last.xAmplitude, 30.0);
        QCOMPARE(last.yAmplitude, 15.0);
        verifyIn(last.yFraction, {0.65, 0.85}, "yFraction");
        verifyIn(last.xFraction, {0.15, 0.6}, "xFraction");
        verifyIn(last.phase, {0, 2 * Pi}, "phase");
        QVERIFY(inPalette(last.color));
        QVERIFY(!last.id.isNull());
    }

    void randomTilesSpanTheirRanges() {
        struct Field {
            const char* name;
            double TesselBlock::*member;
            Range range;
        };
        const Field fields[] = {
            {"width", &TesselBlock::width, {30, 120}},
            {"height", &TesselBlock::height, {20, 70}},
            {"yFraction", &TesselBlock::yFraction, {0, 1}},
            {"xFraction", &TesselBlock::xFraction, {0, 1}},
            {"phase", &TesselBlock::phase, {0, 2 * Pi}},
            {"xDriftSpeed", &TesselBlock::xDriftSpeed, {0.15, 0.5}},
            {"yDriftSpeed", &TesselBlock::yDriftSpeed, {0.1, 0.35}},
            {"breatheSpeed", &TesselBlock::breatheSpeed, {0.5, 1.2}},
            {"xAmplitude", &TesselBlock::xAmplitude, {20, 50}},
            {"yAmplitude", &TesselBlock::yAmplitude, {10, 25}},
        };
        QList<TesselBlock> blocks = TesselBlock::generate(2000);
        // The fixed tile has to be dropped: its width of 180 lies outside the 30 to 120 allowed
        // here, and its horizontal drift speed of 0.1 is below 0.15.
        blocks.removeLast();

        QSet<QUuid> ids;
        QSet<QRgb> colors;
        for (const TesselBlock& block : blocks) {
            ids.insert(block.id);
            QVERIFY(inPalette(block.color));
            colors.insert(block.color.rgb());
        }
        QCOMPARE(ids.size(), blocks.size());
        QCOMPARE(colors.size(), TesselBlock::palette().size());

        // Within the range, and reaching into both ends of it (each end misses with odds below 1e-8).
        for (const Field& field : fields) {
            double lowest = field.range.high;
            double highest = field.range.low;
            for (const TesselBlock& block : blocks) {
                const double value = block.*field.member;
                verifyIn(value, field.range, field.name);
                lowest = std::min(lowest, value);
                highest = std::max(highest, value);
            }
            // One hundredth of the range. For width it is (120 - 30) * 0.01 = 0.9, so some tile
            // must be narrower than 30.9 and another wider than 119.1. With even draws, all 2000
            // tiles miss one end with odds of 0.99^2000, about 2e-9; fewer tiles or a smaller
            // margin would raise that quickly.
            const double margin = (field.range.high - field.range.low) * 0.01;
            QVERIFY2(lowest < field.range.low + margin, field.name);
            QVERIFY2(highest > field.range.high - margin, field.name);
        }
    }

    void tileOriginDriftsAroundItsRest_data() {
        QTest::addColumn<double>("phase");
        QTest::addColumn<double>("t");
        QTest::addColumn<QPointF>("expected");
        // View 1000 x 800, tile 100 x 50 resting at (0.5, 0.25): rest corner (450, 187.5).
        QTest::newRow("start, vertical at its crest") << 0.0 << 0.0 << QPointF(450, 207.5);
        QTest::newRow("quarter turn of both drifts") << 0.0 << Pi << QPointF(490, 187.5);
        // Here 1.3 * phase = Pi takes the vertical drift to its other extreme, 187.5 - 20 = 167.5,
        // while the horizontal one uses the phase unscaled: 450 + 40 * sin(Pi / 1.3) = 476.5249.
        // One common phase for both would fail this row.
        QTest::newRow("vertical drift scales the phase") << Pi / 1.3 << 0.0 << QPointF(476.5249, 167.5);
    }

    void tileOriginDriftsAroundItsRest() {
        QFETCH(double, phase);
        QFETCH(double, t);
        QFETCH(QPointF, expected);
        TesselBlock block;
        block.width = 100;
        block.height = 50;
        block.xFraction = 0.5;
        block.yFraction = 0.25;
        block.phase = phase;
        block.xDriftSpeed = 0.5;
        block.yDriftSpeed = 0.5;
        block.xAmplitude = 40;
        block.yAmplitude = 20;
        // The rest corner is the fraction times the room the tile leaves free: 0.5 * (1000 - 100)
        // = 450 and 0.25 * (800 - 50) = 187.5. The expected points fit x = 450 + 40 * sin(0.5 * t
        // + phase) and y = 187.5 + 20 * cos(0.5 * t + 1.3 * phase).
        const QPointF origin = TesselBackgroundView::tileOrigin(block, QSizeF(1000, 800), t);
        QVERIFY2(std::abs(origin.x() - expected.x()) < 1e-3, qPrintable(QString::number(origin.x())));
        QVERIFY2(std::abs(origin.y() - expected.y()) < 1e-3, qPrintable(QString::number(origin.y())));
    }

    void depthFadeGrowsDownwards_data() {
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("viewHeight");
        QTest::addColumn<double>("expected");
        QTest::newRow("above the view") << -20.0 << 1000.0 << 0.0;
        QTest::newRow("top edge") << 0.0 << 1000.0 << 0.0;
        QTest::newRow("middle") << 500.0 << 1000.0 << 0.175;
        QTest::newRow("bottom edge") << 1000.0 << 1000.0 << 0.35;
        QTest::newRow("below the view") << 1400.0 << 1000.0 << 0.35;
        QTest::newRow("empty view") << 10.0 << 0.0 << 0.0;
    }

    void depthFadeGrowsDownwards() {
        QFETCH(double, y);
        QFETCH(double, viewHeight);
        QFETCH(double, expected);
        QCOMPARE(TesselBackgroundView::depthFade(y, viewHeight), expected);
    }

    void opacityFollowsDepthAndBreathing() {
        // The first tile is a random one, so its phase is unknown. A breathe speed of 1 makes a
        // breath last 2 * Pi, about 6.28 s, which the 628 steps cover whatever the phase.
        TesselBlock block = TesselBlock::generate(1).first();
        block.breatheSpeed = 1;
        // Over one full breath in steps of 0.01 s.
        double lowestMiddle = 1;
        double highestMiddle = 0;
        for (int step = 0; step <= 628; ++step) {
            const double t = step / 100.0;
            // At mid-height the depth fade is 0.175, and breathing scales it between 0.4 and 1.
            // That gives the limits 0.07 and 0.175 checked after the loop.
            const double middle = TesselBackgroundView::tileOpacity(block, 500, 1000, t);
            lowestMiddle = std::min(lowestMiddle, middle);
            highestMiddle = std::max(highestMiddle, middle);
            QCOMPARE(TesselBackgroundView::tileOpacity(block, 0, 1000, t), 0.0);
            QCOMPARE(TesselBackgroundView::tileOpacity(block, -35, 1000, t), 0.0);
            QVERIFY(TesselBackgroundView::tileOpacity(block, 2000, 1000, t) <= 0.35);
        }
        QVERIFY(lowestMiddle >= 0.07 - 1e-12);
        QVERIFY(highestMiddle <= 0.175 + 1e-12);
        QVERIFY(lowestMiddle < 0.0701);
        QVERIFY(highestMiddle > 0.1749);
    }

    void animatesOnlyWhileVisible() {
        QWidget screen;
        screen.resize(400, 300);
        auto* view = new TesselBackgroundView(TesselBlock::generate(80), &screen);
        view->resize(screen.size());
        QVERIFY(!view->isAnimating());

        int paints = 0;
        struct PaintCounter : QObject {
            int& count;
            explicit PaintCounter(int& c) : count(c) {}
            bool eventFilter(QObject*, QEvent* event) override {
                if (event->type() == QEvent::Paint)
                    ++count;
                return false;
            }
        } counter(paints);
        view->installEventFilter(&counter);

        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        QVERIFY(view->isAnimating());
        const int afterShow = paints;
        // Proves that frames really follow one another, which isAnimating() alone would not: three
        // more paints must arrive before the wait times out.
        QTRY_VERIFY(paints >= afterShow + 3);

        screen.hide();
        // Checked with no turn of the event loop in between: hiding the window must stop the
        // animation at once, and showing it again must restart it.
        QVERIFY(!view->isAnimating());
        screen.show();
        QVERIFY(view->isAnimating());
        view->hide();
        QVERIFY(!view->isAnimating());
        view->removeEventFilter(&counter);
    }

    void fadeMaskClearsTheTopThird() {
        // Breathing at its peak: sin(phase) = 1.
        const QList<TesselBlock> blocks = {stillTile(0.5, 0.1, Pi / 2), stillTile(0.5, 0.9, Pi / 2)};
        TesselBackgroundView view(blocks);
        view.resize(300, 300);
        const int x = 150;
        // Centre line of the upper tile: its top rests at 0.1 * 270 = 27, and half its height
        // makes it 42. The lower one is at 243 + 15 = 258.
        const int upperY = int(0.1 * (300 - 30)) + 15;
        const int lowerY = int(0.9 * (300 - 30)) + 15;
        // Shows that the tile is visible without a mask, so the 0 after setFadeMask() can only
        // come from the mask.
        QVERIFY(renderedAlpha(view, x, upperY) > 0);

        QColor white(Qt::white);
        white.setAlphaF(0.3f);
        view.setFadeMask(
            {{0, Qt::transparent}, {1.0 / 3, Qt::transparent}, {2.0 / 3, white}, {1, Qt::white}});
        QCOMPARE(renderedAlpha(view, x, upperY), 0);

        // The lower tile's own opacity times the mask's at its centre line.
        const double top = 0.9 * (300 - 30);
        const double maskAtCentre = 0.3 + (double(lowerY) / 300 - 2.0 / 3) / (1.0 / 3) * 0.7;
        // The depth fade goes by the tile's top edge, not its centre: 0.35 * 243 / 300 = 0.2835.
        // The mask at 258 / 300 = 0.86 is 0.3 + 0.58 * 0.7 = 0.706. So the expected alpha is 255 *
        // 0.2835 * 0.706, about 51, with 3 levels allowed for 8-bit rounding.
        const int expected = qRound(255 * TesselBackgroundView::depthFade(top, 300) * maskAtCentre);
        QVERIFY2(std::abs(renderedAlpha(view, x, lowerY) - expected) <= 3,
                 qPrintable(QStringLiteral("%1 vs %2").arg(renderedAlpha(view, x, lowerY)).arg(expected)));
    }
};

QTEST_MAIN(tst_TesselBackgroundView)
#include "tst_TesselBackgroundView.moc"
