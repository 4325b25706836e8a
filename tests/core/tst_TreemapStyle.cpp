/*
 * Checks the values TreemapStyle works out for drawing a treemap tile: inset and parts, opacity
 * and border, label size and position, and colours. The functions are called on the class with
 * plain values, so the tests share no state and may run in any order. Where a test has a partner
 * ending in _data, Qt Test runs the partner first to fill a table, then runs the test once for
 * each row, with columns fetched by name. Many rows come in pairs just on and just past a limit,
 * so a changed constant or a swapped < and <= fails a named row.
 */
#include "treemap/TreemapStyle.h"

#include <QTest>

#include <cmath>
#include <optional>

using namespace orvane;

// Makes the optional rectangle known to Qt's meta-type system, through which test tables store
// their values; namePill_data() has a column of this type.
Q_DECLARE_METATYPE(std::optional<QRectF>)

class tst_TreemapStyle : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Which parts a tile gets, from its rectangle, level and kind.
    void tileParts_data() {
        // The column names are plain strings that QFETCH and QTEST look up at run time, and the
        // C++ type must match exactly. A renamed or retyped column compiles but fails when the
        // test runs.
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<bool>("topLevel");
        QTest::addColumn<bool>("isFolder");
        QTest::addColumn<bool>("drawn");
        QTest::addColumn<bool>("header");
        QTest::addColumn<bool>("gloss");
        QTest::addColumn<bool>("label");

        // rect                                  top    folder drawn  header gloss  label
        QTest::newRow("1.5 wide") << QRectF(0, 0, 1.5, 100) << true << true << false << false << false
                                  << false;
        QTest::newRow("1.5 high") << QRectF(0, 0, 100, 1.5) << false << true << false << false << false
                                  << false;
        // A nested tile loses 1.5 on each side, so 3 wide leaves 3 - 2 * 1.5 = 0 and nothing to
        // draw, while 3.1 leaves 0.1.
        QTest::newRow("nested 3 wide, empty interior")
            << QRectF(0, 0, 3, 100) << false << true << false << false << false << false;
        QTest::newRow("nested 3.1 wide")
            << QRectF(0, 0, 3.1, 100) << false << true << true << false << false << false;
        // The top-level inset is 2.5 a side: 5 wide leaves exactly 0. At 5.1 the interior is 0.1
        // wide, and gloss still appears because it depends on the height alone, here 95.
        QTest::newRow("top-level 5 wide, empty interior")
            << QRectF(0, 0, 5, 100) << true << false << false << false << false << false;
        QTest::newRow("top-level 5.1 wide")
            << QRectF(0, 0, 5.1, 100) << true << false << true << false << true << false;
        // Header limit: 41 - 5 = 36 is not enough, 36.5 is. The limits are on the interior, so the
        // rectangles here are 5 larger than the figures in the row names.
        QTest::newRow("top-level folder, interior 36 high")
            << QRectF(0, 0, 200, 41) << true << true << true << false << true << true;
        QTest::newRow("top-level folder, interior 36.5 high")
            << QRectF(0, 0, 200, 41.5) << true << true << true << true << true << true;
        QTest::newRow("top-level file, no header")
            << QRectF(0, 0, 200, 200) << true << false << true << false << true << true;
        // Far above each size limit, so the missing header, gloss and label come from the level
        // alone.
        QTest::newRow("nested folder, nothing")
            << QRectF(0, 0, 500, 500) << false << true << true << false << false << false;
        // Gloss needs an interior more than 18 high: 23 - 5 = 18 fails, 18.5 passes.
        QTest::newRow("interior 18 high, no gloss")
            << QRectF(0, 0, 200, 23) << true << true << true << false << false << false;
        QTest::newRow("interior 18.5 high, gloss")
            << QRectF(0, 0, 200, 23.5) << true << true << true << false << true << false;
        // A label needs both more than 60 of width and more than 32 of height. This row fails on
        // width alone (65 - 5 = 60), the last row on height alone (37 - 5 = 32), and the row
        // between them just passes both.
        QTest::newRow("interior 60 wide, no label")
            << QRectF(0, 0, 65, 100) << true << true << true << true << true << false;
        QTest::newRow("interior 60.5 x 32.5, label")
            << QRectF(0, 0, 65.5, 37.5) << true << false << true << false << true << true;
        QTest::newRow("interior 32 high, no label")
            << QRectF(0, 0, 100, 37) << true << true << true << false << true << false;
    }

    void tileParts() {
        QFETCH(QRectF, rect);
        QFETCH(bool, topLevel);
        QFETCH(bool, isFolder);
        const QRectF inner = TreemapStyle::innerRect(rect, topLevel);
        // isDrawn() sees the outer rectangle, so the interior is tested as well: the inset can
        // leave it with zero or negative width or height, which QRectF::isEmpty() reports as
        // empty.
        const bool drawn = TreemapStyle::isDrawn(rect) && !inner.isEmpty();
        QTEST(drawn, "drawn");
        // A tile that is not drawn has no parts to ask about. Its last three columns are there
        // because each row needs a value for every column.
        if (!drawn)
            return;
        QTEST(TreemapStyle::hasHeader(topLevel, isFolder, inner.height()), "header");
        QTEST(TreemapStyle::hasGloss(topLevel, inner.height()), "gloss");
        QTEST(TreemapStyle::hasLabel(topLevel, inner.size()), "label");
    }

    void insetAndRadius() {
        // The inset moves the corner by 2.5 and takes twice that from each dimension: 10 + 2.5 =
        // 12.5 and 100 - 5 = 95.
        QCOMPARE(TreemapStyle::innerRect(QRectF(10, 20, 100, 50), true), QRectF(12.5, 22.5, 95, 45));
        QCOMPARE(TreemapStyle::innerRect(QRectF(10, 20, 100, 50), false), QRectF(11.5, 21.5, 97, 47));
        QCOMPARE(TreemapStyle::cornerRadius(true), 10.0);
        QCOMPARE(TreemapStyle::cornerRadius(false), 5.0);
    }

    void glossHeight_data() {
        QTest::addColumn<double>("innerHeight");
        QTest::addColumn<double>("expected");
        QTest::newRow("small tile") << 50.0 << 4.0;
        // Eight times the height of the row above gives 10, not 8 * 4 = 32.
        QTest::newRow("capped at 10") << 400.0 << 10.0;
    }

    void glossHeight() {
        QFETCH(double, innerHeight);
        QTEST(TreemapStyle::glossHeight(innerHeight), "expected");
    }

    void fillOpacity_data() {
        QTest::addColumn<bool>("isFolder");
        QTest::addColumn<bool>("highlighted");
        QTest::addColumn<bool>("anyFocus");
        QTest::addColumn<double>("expected");
        // Being highlighted raises a tile above its resting opacity, and a focus on some other
        // tile lowers it below: a folder goes from 0.72 to 0.85 or 0.35. Folders are more opaque
        // than files in each of the three states.
        QTest::newRow("highlighted folder") << true << true << true << 0.85;
        QTest::newRow("highlighted file") << false << true << true << 0.70;
        QTest::newRow("dimmed folder") << true << false << true << 0.35;
        QTest::newRow("dimmed file") << false << false << true << 0.25;
        QTest::newRow("folder, no focus") << true << false << false << 0.72;
        QTest::newRow("file, no focus") << false << false << false << 0.45;
    }

    void fillOpacity() {
        QFETCH(bool, isFolder);
        QFETCH(bool, highlighted);
        QFETCH(bool, anyFocus);
        QTEST(TreemapStyle::fillOpacity(isFolder, highlighted, anyFocus), "expected");
    }

    void border_data() {
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("hovered");
        QTest::addColumn<bool>("topLevel");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("opacity");
        // The cases are ranked: selected beats hovered, and hovered beats the level. A selected
        // tile gets zero width and opacity here even when it is also hovered or top-level.
        QTest::newRow("selected: none") << true << false << true << 0.0 << 0.0;
        QTest::newRow("selected and hovered: none") << true << true << false << 0.0 << 0.0;
        QTest::newRow("hovered") << false << true << false << 1.8 << 0.7;
        QTest::newRow("top-level") << false << false << true << 1.0 << 0.4;
        QTest::newRow("nested") << false << false << false << 0.5 << 0.15;
    }

    void border() {
        QFETCH(bool, selected);
        QFETCH(bool, hovered);
        QFETCH(bool, topLevel);
        QFETCH(double, width);
        QFETCH(double, opacity);
        // The extra parentheses keep the preprocessor from taking the comma inside the braces as
        // the start of another macro argument.
        QCOMPARE(TreemapStyle::border(selected, hovered, topLevel), (TreemapStyle::Border{width, opacity}));
    }

    void labelFontSize_data() {
        QTest::addColumn<double>("available");
        QTest::addColumn<qsizetype>("characters");
        QTest::addColumn<double>("expected");
        // The rows fit available * 1.4 / characters, held between 9 and 12: 280 * 1.4 / 30 = 13.07
        // becomes 12, 80 * 1.4 / 40 = 2.8 becomes 9, and 70 * 1.4 / 10 = 9.8 stays.
        QTest::newRow("30 characters in 280: 13.07 capped") << 280.0 << qsizetype(30) << 12.0;
        QTest::newRow("40 characters in 80: 2.8 raised") << 80.0 << qsizetype(40) << 9.0;
        QTest::newRow("in between") << 70.0 << qsizetype(10) << 9.8;
        // Counted as one character, 5 * 1.4 / 1 = 7 is raised to 9. Dividing by zero would give
        // infinity and end at the upper limit of 12 instead, which is why the width is so small.
        QTest::newRow("empty name counts as one") << 5.0 << qsizetype(0) << 9.0;
    }

    void labelFontSize() {
        QFETCH(double, available);
        QFETCH(qsizetype, characters);
        QFETCH(double, expected);
        QCOMPARE(TreemapStyle::labelFontSize(available, characters), expected);
    }

    // The name pill for a name 100 wide (or 300) and 15 high, with the navigate-up control where given.
    void namePill_data() {
        QTest::addColumn<QRectF>("inner");
        QTest::addColumn<double>("textWidth");
        QTest::addColumn<QRectF>("obstacle");
        QTest::addColumn<std::optional<QRectF>>("expected");
        const QRectF inner(2.5, 2.5, 400, 200); // the label's room ends at 2.5 + 8 + 380 = 390.5
        const QRectF control(10, 10, 61, 27);
        // The pill starts 8 right of and 4 below the interior's corner, and adds 14 to the text's
        // width and 8 to its height: 100 + 14 = 114, 15 + 8 = 23.
        QTest::newRow("no control") << inner << 100.0 << QRectF()
                                    << std::optional(QRectF(10.5, 6.5, 114, 23));
        // The control ends at 10 + 61 = 71, and the pill starts 6 after it, at 77.
        QTest::newRow("under the control: starts after it")
            << inner << 100.0 << control << std::optional(QRectF(77, 6.5, 114, 23));
        // The full width would be 314, but from 77 to the room's end at 390.5 there is 313.5, so
        // the pill is cut to that.
        QTest::newRow("a long name keeps the room's end")
            << inner << 300.0 << control << std::optional(QRectF(77, 6.5, 313.5, 23));
        QTest::newRow("a tile under the control's end")
            << QRectF(52.5, 2.5, 300, 100) << 100.0 << control << std::optional(QRectF(77, 6.5, 114, 23));
        QTest::newRow("a tile right of the control")
            << QRectF(102.5, 2.5, 200, 100) << 100.0 << control << std::optional(QRectF(110.5, 6.5, 114, 23));
        // The pill's top, 33.5 + 4 = 37.5, is already past the control's bottom at 37, so it is
        // not moved.
        QTest::newRow("a tile below the control")
            << QRectF(2.5, 33.5, 200, 100) << 100.0 << control << std::optional(QRectF(10.5, 37.5, 114, 23));
        // Start 344.5 + 6 = 350.5 leaves 390.5 - 350.5 = 40, the least width accepted beside the
        // control; the pill shrinks to it.
        QTest::newRow("40 left after the control")
            << inner << 100.0 << QRectF(10, 10, 334.5, 27) << std::optional(QRectF(350.5, 6.5, 40, 23));
        // Half a unit more leaves 39.5, so the pill returns to the left edge at full width, 6
        // below the control: 37 + 6 = 43.
        QTest::newRow("less than 40 left: below the control")
            << inner << 100.0 << QRectF(10, 10, 335, 27) << std::optional(QRectF(10.5, 43, 114, 23));
        // Below the control the pill would reach 43 + 23 = 66, past the interior's end at 62.5.
        QTest::newRow("no room after nor below: no label")
            << QRectF(2.5, 2.5, 400, 60) << 100.0 << QRectF(10, 10, 335, 27) << std::optional<QRectF>();
    }

    void namePill() {
        QFETCH(QRectF, inner);
        QFETCH(double, textWidth);
        QFETCH(QRectF, obstacle);
        QFETCH(std::optional<QRectF>, expected);
        const std::optional<QRectF> pill = TreemapStyle::namePill(inner, textWidth, 15, obstacle);
        QCOMPARE(pill, expected);
        // Holds for whichever position was chosen. With no control the obstacle is a null
        // rectangle, which intersects nothing.
        if (pill)
            QVERIFY(!pill->intersects(obstacle));
    }

    void sizeTextRoom_data() {
        QTest::addColumn<double>("pillMaxX");
        QTest::addColumn<bool>("shown");
        // Interior ends at 300: room = 300 - (pill end + 8) - 4.
        QTest::newRow("26 left") << 262.0 << true;
        // Exactly 25 is still too little: 300 - (263 + 8) - 4 = 25.
        QTest::newRow("25 left") << 263.0 << false;
    }

    void sizeTextRoom() {
        QFETCH(double, pillMaxX);
        const double room = TreemapStyle::sizeTextRoom(300, pillMaxX);
        QCOMPARE(room, 300 - pillMaxX - 12);
        QTEST(TreemapStyle::hasSizeText(room), "shown");
    }

    void hueWrapsForDrawing_data() {
        QTest::addColumn<double>("hue");
        QTest::addColumn<double>("drawnHue");
        QTest::newRow("in range") << 0.25 << 0.25;
        // Wrapping takes the floor away: -0.02 - (-1) = 0.98. QColor::fromHsvF() accepts hues from
        // 0 to 1, so an unwrapped hue of 1.5 would give an invalid colour.
        QTest::newRow("slightly below 0") << -0.02 << 0.98;
        QTest::newRow("one full turn") << 1.0 << 0.0;
        QTest::newRow("past one turn") << 1.5 << 0.5;
    }

    void hueWrapsForDrawing() {
        QFETCH(double, hue);
        QFETCH(double, drawnHue);
        const QColor color = TreemapStyle::hsb(hue, 0.5, 0.6, 0.4);
        // QColor stores its components as 16-bit integers, so what is read back is slightly
        // rounded and is compared with a tolerance.
        QVERIFY(qAbs(color.hsvHueF() - drawnHue) < 1e-3);
        QVERIFY(qAbs(color.hsvSaturationF() - 0.5) < 1e-3);
        QVERIFY(qAbs(color.valueF() - 0.6) < 1e-3);
        QVERIFY(qAbs(color.alphaF() - 0.4) < 1e-3);
    }

    // Nodes' colours were once made by a formula of their own: hsb() gives the same colours, bit for
    // bit, for every hue a node can hold (in steps of 1/32768 of a turn) and a spread of shades.
    void hsbKeepsTheNodesFormerColours() {
        // The hue is wrapped as a double and narrowed to float afterwards; the order of these
        // steps is part of what must match bit for bit.
        const auto formerNodeColour = [](double hue, double saturation, double brightness) {
            return QColor::fromHsvF(float(hue - std::floor(hue)), float(saturation), float(brightness));
        };
        for (int hueStep = -32768; hueStep < 32768; ++hueStep) {
            const double hue = hueStep * (1 / 32768.0);
            // 65535 / 4369 = 15, so the steps hit both ends and give 16 shades. Saturation rises
            // while brightness falls, from (0, 1) to (1, 0).
            for (int shadeStep = 0; shadeStep <= 65535; shadeStep += 4369) {
                const double shade = shadeStep * (1 / 65535.0);
                const double otherShade = (65535 - shadeStep) * (1 / 65535.0);
                const QColor colour = TreemapStyle::hsb(hue, shade, otherShade);
                // A plain comparison, with the message built on a mismatch, as this runs 65536 *
                // 16 = 1048576 times. The alpha check covers hsb() called without an opacity,
                // which must be opaque.
                if (colour != formerNodeColour(hue, shade, otherShade) || colour.alphaF() != 1.0f)
                    QFAIL(
                        qPrintable(QStringLiteral("hue step %1, shade step %2").arg(hueStep).arg(shadeStep)));
            }
        }
    }

    void fileColourIsSaturatedAndDark_data() {
        QTest::addColumn<bool>("isFolder");
        QTest::addColumn<double>("saturation");
        QTest::addColumn<double>("brightness");
        QTest::addColumn<double>("drawnSaturation");
        QTest::addColumn<double>("drawnBrightness");
        QTest::newRow("folder as assigned") << true << 0.05 << 0.9 << 0.05 << 0.9;
        // Saturation 0.05 is below the floor of 0.12, and brightness 0.9 + 0.05 = 0.95 is above
        // the cap of 0.55. The next row lies inside both limits, so just the 0.05 is added.
        QTest::newRow("file raised to 0.12, capped at 0.55") << false << 0.05 << 0.9 << 0.12 << 0.55;
        QTest::newRow("file brightened by 0.05") << false << 0.4 << 0.3 << 0.4 << 0.35;
    }

    void fileColourIsSaturatedAndDark() {
        QFETCH(bool, isFolder);
        QFETCH(double, saturation);
        QFETCH(double, brightness);
        QFETCH(double, drawnSaturation);
        QFETCH(double, drawnBrightness);
        const QColor color = TreemapStyle::fillColor(0.3, saturation, brightness, isFolder);
        QVERIFY(qAbs(color.hsvSaturationF() - drawnSaturation) < 1e-3);
        QVERIFY(qAbs(color.valueF() - drawnBrightness) < 1e-3);
        // The fill colour itself is opaque; the opacity comes separately from fillOpacity().
        QCOMPARE(color.alphaF(), 1.0f);
    }

    void charactersAreGraphemes_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qsizetype>("expected");
        QTest::newRow("empty") << QString() << qsizetype(0);
        QTest::newRow("ascii") << QStringLiteral("report.pdf") << qsizetype(10);
        // Four UTF-16 units but three characters: the e and its combining accent count as one. The
        // emoji below is a surrogate pair, so it too has four units and three characters.
        QTest::newRow("combining accent") << QStringLiteral("e\u0301t\u00e9") << qsizetype(3);
        QTest::newRow("astral emoji") << QStringLiteral("a\U0001F600b") << qsizetype(3);
    }

    void charactersAreGraphemes() {
        QFETCH(QString, text);
        QTEST(TreemapStyle::characterCount(text), "expected");
    }
};

// Runs the tests without an application object, so a test added here cannot rely on an event loop
// or on fonts.
QTEST_APPLESS_MAIN(tst_TreemapStyle)
#include "tst_TreemapStyle.moc"
