/*
 * Checks the static helpers of TreemapInteraction against tables of worked cases: finding the tile
 * under a point, moving between tiles by direction, and describing, placing and dragging a tile.
 * Expected tiles are given as indexes into the two sample lists, so the order of those lists is
 * part of the test data. Where a table drives the call, an empty optional is turned into -1 to fit
 * the int column.
 */
#include "treemap/TreemapInteraction.h"

#include <QRegularExpression>
#include <QTest>

using namespace orvane;

namespace {

TreemapRect tile(const QRectF& rect, int depth) {
    TreemapRect block;
    block.id = block.nodeID = QUuid::createUuid();
    block.rect = rect;
    block.depth = depth;
    return block;
}

// A: top-level 100 x 100 with a nested B and a 4-wide nested C; D: top-level to the right of A.
const QList<TreemapRect>& sampleBlocks() {
    static const QList<TreemapRect> blocks{
        tile({0, 0, 100, 100}, 0),
        tile({10, 40, 50, 50}, 1),
        tile({60, 40, 4, 40}, 1),
        tile({100, 0, 100, 100}, 0),
    };
    return blocks;
}

// Keyboard layout, in pre-order:
//   A (0, 0, 200 x 100) holding A1 and A2 side by side; B (200, 0, 100 x 50) over C (200, 50,
//   100 x 50) holding a low C1; D (0, 100, 300 x 60) holding D1 at its left; E 1 wide (not shown);
//   F (301, 0, 99 x 160) right of everything.
const QList<TreemapRect>& keyboardBlocks() {
    static const QList<TreemapRect> blocks{
        tile({0, 0, 200, 100}, 0),  tile({3, 31, 97, 66}, 1),    tile({100, 31, 97, 66}, 1),
        tile({200, 0, 100, 50}, 0), tile({200, 50, 100, 50}, 0), tile({203, 81, 94, 16}, 1),
        tile({0, 100, 300, 60}, 0), tile({3, 131, 50, 26}, 1),   tile({300, 0, 1, 160}, 0),
        tile({301, 0, 99, 160}, 0),
    };
    return blocks;
}

// Each value is the index of that tile in keyboardBlocks, so the two must change together; F, for
// example, is 9, the tenth entry. None matches the -1 used for an empty result.
enum KeyboardTile { A, A1, A2, B, C, C1, D, D1, E, F, None = -1 };

} // namespace

class tst_TreemapInteraction : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void hitTest_data() {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<int>("expected"); // index into sampleBlocks, -1 for none
        QTest::newRow("inside nested B") << QPointF(30, 60) << 1;
        // Every side is inset by 2 and the inset edge itself still counts: B starts at (10, 40),
        // so (12, 42) is its first corner that hits. At x = 11.9 the point falls through to A.
        QTest::newRow("on B's shrunk edge") << QPointF(12, 42) << 1;
        QTest::newRow("within 2 of B's left edge: A") << QPointF(11.9, 60) << 0;
        QTest::newRow("within 2 of B's bottom edge: A") << QPointF(30, 88.5) << 0;
        // C spans x 60 to 64, so an inset of 2 on both sides leaves it no width, and even its
        // centre line belongs to A.
        QTest::newRow("on the 4-wide C: A") << QPointF(62, 60) << 0;
        QTest::newRow("within 2 of A's left edge: none") << QPointF(1, 50) << -1;
        QTest::newRow("between A and D: none") << QPointF(99, 50) << -1;
        QTest::newRow("inside D") << QPointF(150, 50) << 3;
        QTest::newRow("outside everything") << QPointF(250, 50) << -1;
    }

    void hitTest() {
        QFETCH(QPointF, point);
        QFETCH(int, expected);
        const std::optional<qsizetype> hit = TreemapInteraction::hitTest(sampleBlocks(), point);
        QCOMPARE(hit.value_or(-1), qsizetype(expected));
    }

    void hitTestOnEmptyList() { QVERIFY(!TreemapInteraction::hitTest({}, QPointF(5, 5))); }

    void neighbour_data() {
        using Direction = TreemapInteraction::Direction;
        QTest::addColumn<int>("from");
        QTest::addColumn<Direction>("direction");
        QTest::addColumn<int>("expected");
        // B and C both touch A, and their centres at y = 25 and y = 75 are equally far from A's
        // centre at 50, so the list order decides.
        QTest::newRow("two beside it equally aligned: the earlier") << int(A) << Direction::Right << int(B);
        QTest::newRow("down to the next row") << int(A) << Direction::Down << int(D);
        QTest::newRow("at the edge: nothing") << int(A) << Direction::Up << int(None);
        QTest::newRow("up: the touching one best aligned") << int(D) << Direction::Up << int(A);
        QTest::newRow("down: the adjacent one") << int(B) << Direction::Down << int(C);
        QTest::newRow("left, partly overlapping") << int(C) << Direction::Left << int(A);
        QTest::newRow("over a tile too thin to show") << int(B) << Direction::Right << int(F);
        // B, C and D all end at x = 300, a gap of 1 from F. F's centre is at y = 80, C's at 75,
        // B's at 25 and D's at 130, so C wins although D shares a longer stretch of the edge.
        QTest::newRow("left: the best aligned of equal gaps") << int(F) << Direction::Left << int(C);
        QTest::newRow("nested: the sibling") << int(A1) << Direction::Right << int(A2);
        QTest::newRow("nested: into another folder") << int(A2) << Direction::Right << int(C1);
        QTest::newRow("nested: none of its level that way") << int(A1) << Direction::Left << int(None);
        // C1 starts at y = 81 while A2 ends at 97, so A2 is not wholly above it; B is, but lies at
        // another depth.
        QTest::newRow("nested: a tile started above is not above") << int(C1) << Direction::Up << int(None);
        // D1 spans x 3 to 53 and A2 x 100 to 197. Overlap is therefore preferred but not required.
        QTest::newRow("nested: none overlapping, the nearest") << int(A2) << Direction::Down << int(D1);
    }

    void neighbour() {
        QFETCH(int, from);
        QFETCH(TreemapInteraction::Direction, direction);
        QFETCH(int, expected);
        QCOMPARE(TreemapInteraction::neighbour(keyboardBlocks(), from, direction).value_or(-1),
                 qsizetype(expected));
    }

    void neighbourOfNoTile() {
        QVERIFY(!TreemapInteraction::neighbour(keyboardBlocks(), -1, TreemapInteraction::Direction::Right));
        QVERIFY(!TreemapInteraction::neighbour({}, 0, TreemapInteraction::Direction::Right));
    }

    // A tile shows nothing when it is 1.5 or less across, or its interior, inset by 2.5 at the top
    // level and 1.5 below it, is empty.
    void isShown_data() {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("shown");
        QTest::newRow("top level, 5 wide") << QRectF(0, 0, 5, 100) << 0 << false;
        QTest::newRow("top level, 5.5 wide") << QRectF(0, 0, 5.5, 100) << 0 << true;
        QTest::newRow("nested, 3 high") << QRectF(0, 0, 100, 3) << 1 << false;
        QTest::newRow("nested, 3.5 high") << QRectF(0, 0, 100, 3.5) << 1 << true;
        QTest::newRow("nested, 1.5 wide") << QRectF(0, 0, 1.5, 100) << 2 << false;
    }

    void isShown() {
        QFETCH(QRectF, rect);
        QFETCH(int, depth);
        QFETCH(bool, shown);
        QCOMPARE(TreemapInteraction::isShown(tile(rect, depth)), shown);
    }

    void tooltipName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        // Head and tail are 14 characters each, the parts that survive shortening. Four more in
        // the middle make 32, the longest name kept whole.
        const QString head = QStringLiteral("abcdefghijklmn");
        const QString tail = QStringLiteral("NOPQRSTUVWXYZ!");
        QTest::newRow("32 characters whole")
            << head + QStringLiteral("1234") + tail << head + QStringLiteral("1234") + tail;
        QTest::newRow("33 characters shortened")
            << head + QStringLiteral("12345") + tail << head + QStringLiteral("...") + tail;
        const QString smiley = QStringLiteral("\U0001F600");
        // This emoji takes two UTF-16 units, so 33 of them have a QString length of 66. Counting
        // by that length would shorten names too early, and cutting by it could split a pair.
        QTest::newRow("emoji count as one character")
            << smiley.repeated(33) << smiley.repeated(14) + QStringLiteral("...") + smiley.repeated(14);
        QTest::newRow("32 emoji whole") << smiley.repeated(32) << smiley.repeated(32);
    }

    void tooltipName() {
        QFETCH(QString, name);
        QTEST(TreemapInteraction::tooltipName(name), "expected");
    }

    void tooltipCenter_data() {
        QTest::addColumn<QPointF>("pointer");
        QTest::addColumn<QPointF>("expected");
        // The rows fit a centre 22 right of the pointer and 44 above it, with x held between 100
        // and 700 (the width less 100) and y at least 30. Here 32 becomes 100 and -24 becomes 30.
        QTest::newRow("left edge, top edge") << QPointF(10, 20) << QPointF(100, 30);
        QTest::newRow("right edge") << QPointF(790, 300) << QPointF(700, 256);
        QTest::newRow("middle") << QPointF(400, 100) << QPointF(422, 56);
    }

    void tooltipCenter() {
        QFETCH(QPointF, pointer);
        QTEST(TreemapInteraction::tooltipCenter(pointer, 800), "expected");
    }

    // A tooltip 224 wide and 47 high (the widest there is) in a view 800 wide.
    void tooltipBox_data() {
        QTest::addColumn<QPointF>("center");
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<double>("viewWidth");
        QTest::addColumn<QRectF>("expected");
        const QSizeF widest(224, 47);
        QTest::newRow("fits: centred where the rule puts it")
            << QPointF(422, 56) << widest << 800.0 << QRectF(310, 32.5, 224, 47);
        QTest::newRow("narrow at the left edge: centred")
            << QPointF(100, 30) << QSizeF(120, 47) << 800.0 << QRectF(40, 6.5, 120, 47);
        // Centring would put the left edge at 100 - 112 = -12, so it is moved to 0. In the next
        // row it is held at 800 - 224 = 576 instead of 588.
        QTest::newRow("wide at the left edge: moved in")
            << QPointF(100, 30) << widest << 800.0 << QRectF(0, 6.5, 224, 47);
        QTest::newRow("wide at the right edge: moved in")
            << QPointF(700, 256) << widest << 800.0 << QRectF(576, 232.5, 224, 47);
        // No position fits here: the right-hand limit would be 150 - 224 = -74, so the limit at
        // the left edge must have the last word.
        QTest::newRow("wider than the view: at its left edge")
            << QPointF(100, 30) << widest << 150.0 << QRectF(0, 6.5, 224, 47);
        QTest::newRow("never above the top")
            << QPointF(400, 30) << QSizeF(120, 80) << 800.0 << QRectF(340, 0, 120, 80);
    }

    void tooltipBox() {
        QFETCH(QPointF, center);
        QFETCH(QSizeF, size);
        QFETCH(double, viewWidth);
        QTEST(TreemapInteraction::tooltipBox(center, size, viewWidth), "expected");
    }

    void dragText() {
        QCOMPARE(TreemapInteraction::dragText(std::nullopt), QString());
        const TreemapRect block = tile({0, 0, 10, 10}, 0);
        const QString text = TreemapInteraction::dragText(block);
        // Accepts only upper-case digits without braces, which is not what QUuid::toString gives
        // by default. Parsing the text back then shows that the digits are those of the tile.
        static const QRegularExpression form(
            QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
        QVERIFY2(form.match(text).hasMatch(), qPrintable(text));
        QCOMPARE(QUuid::fromString(text), block.nodeID);
    }
};

// No application object is created, as the cases need only geometry, strings and ids.
QTEST_APPLESS_MAIN(tst_TreemapInteraction)
#include "tst_TreemapInteraction.moc"
