/*
 * Tests how TreemapLayout divides an area among sized items and turns a folder tree into a flat
 * list of nested tiles. Fixed rows state the exact rectangles expected, while seeded random trees
 * are checked only for properties that must hold whatever shape comes out. Records are built
 * first, buildTree turns them into linked nodes, and layout reads those nodes to make the tiles.
 * The root gets no tile of its own; its children start at depth 0.
 */
#include "TestTree.h"
#include "model/FileNode.h"
#include "treemap/TreemapLayout.h"

#include <QHash>
#include <QRandomGenerator>
#include <QTest>

using namespace orvane;
using namespace orvane::test;

namespace {

constexpr double Tolerance = 1e-9;

// Uses an absolute margin, since positions are sums of quotients such as 3 + 12.0 / 7 and may
// differ from the expected value in the last bits.
bool nearlyEqual(const QRectF& a, const QRectF& b) {
    return qAbs(a.x() - b.x()) < Tolerance && qAbs(a.y() - b.y()) < Tolerance &&
           qAbs(a.width() - b.width()) < Tolerance && qAbs(a.height() - b.height()) < Tolerance;
}

// A failed QCOMPARE or QFAIL returns only from this helper: the row is marked as failed, but the
// calling test goes on. The sizes are compared first so that expected[i] stays in range.
void compareRects(const QList<QRectF>& actual, const QList<QRectF>& expected) {
    QCOMPARE(actual.size(), expected.size());
    for (qsizetype i = 0; i < actual.size(); ++i) {
        if (!nearlyEqual(actual[i], expected[i]))
            QFAIL(qPrintable(QStringLiteral("rectangle %1 is (%2, %3, %4 x %5), expected (%6, %7, %8 x %9)")
                                 .arg(i)
                                 .arg(actual[i].x())
                                 .arg(actual[i].y())
                                 .arg(actual[i].width())
                                 .arg(actual[i].height())
                                 .arg(expected[i].x())
                                 .arg(expected[i].y())
                                 .arg(expected[i].width())
                                 .arg(expected[i].height())));
    }
}

// Edges may stick out by the tolerance, since a child that fills its parent's interior shares its
// edges and rounding can push it slightly over.
bool contains(const QRectF& outer, const QRectF& inner) {
    return inner.left() >= outer.left() - Tolerance && inner.top() >= outer.top() - Tolerance &&
           inner.right() <= outer.right() + Tolerance && inner.bottom() <= outer.bottom() + Tolerance;
}

double overlapArea(const QRectF& a, const QRectF& b) {
    const double width = std::min(a.right(), b.right()) - std::max(a.left(), b.left());
    const double height = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top());
    // Both extents must be positive: rectangles that are apart on both axes give two negative
    // values, and -5 * -5 would count as an overlap of 25. Tiles that only touch give 0.
    return width > 0 && height > 0 ? width * height : 0;
}

// A random folder: `fanOut` children at most per folder, about one child in eight of size 0.
TransferNode randomFolder(QRandomGenerator& random, const QByteArray& name, int levels, int fanOut) {
    std::vector<TransferNode> children;
    const int count = int(random.bounded(fanOut + 1));
    for (int i = 0; i < count; ++i) {
        const QByteArray childName = name + '.' + QByteArray::number(i);
        // At level 0 the condition short-circuits, which ends the recursion and also skips a draw.
        // The tree for a seed depends on the exact order of draws, so adding or moving one changes
        // the random cases.
        if (levels > 0 && random.bounded(3) == 0) {
            children.push_back(randomFolder(random, childName, levels - 1, fanOut));
        } else {
            const quint64 size = random.bounded(8) == 0 ? 0 : 1 + random.bounded(quint64(1) << 30);
            children.push_back(fileRecord(childName, size));
        }
    }
    return folderRecord(name, std::move(children));
}

} // namespace

// QTest runs each test slot once per row of the slot with the same name plus _data, or just once
// if there is none. The values of a row must have the exact column types, hence 24.0 for a double
// and 1u for a quint32.
class tst_TreemapLayout : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void squarify_data() {
        QTest::addColumn<QList<double>>("sizes");
        QTest::addColumn<QRectF>("area");
        QTest::addColumn<double>("total");
        QTest::addColumn<QList<QRectF>>("expected");

        // Size equals area here, as 6 x 4 is 24. The two 6s fill a column 12 / 4 = 3 wide; adding
        // the 4 would make the tiles flatter. What is left is 3 x 4, taller than wide, so 4 and 3
        // form a strip 7 / 3 high at the top. The remaining 3 x 5/3 is wider than tall, and 2, 2
        // and 1 each get a column of their own, 1.2, 1.2 and 0.6 wide.
        QTest::newRow("6 6 4 3 2 2 1 in 6 x 4")
            << QList<double>{6, 6, 4, 3, 2, 2, 1} << QRectF(0, 0, 6, 4) << 24.0
            << QList<QRectF>{QRectF(0, 0, 3, 2),
                             QRectF(0, 2, 3, 2),
                             QRectF(3, 0, 12.0 / 7, 7.0 / 3),
                             QRectF(3 + 12.0 / 7, 0, 9.0 / 7, 7.0 / 3),
                             QRectF(3, 7.0 / 3, 1.2, 5.0 / 3),
                             QRectF(4.2, 7.0 / 3, 1.2, 5.0 / 3),
                             QRectF(5.4, 7.0 / 3, 0.6, 5.0 / 3)};
        // One tile alone would be 50 x 100 and two stacked are 100 x 50 each. Both have a side
        // ratio of 2, and such a tie keeps the item in the current strip.
        QTest::newRow("equal pair in a square shares one left column")
            << QList<double>{1, 1} << QRectF(0, 0, 100, 100) << 2.0
            << QList<QRectF>{QRectF(0, 0, 100, 50), QRectF(0, 50, 100, 50)};
        QTest::newRow("taller than wide cuts a strip at the top")
            << QList<double>{1, 1} << QRectF(0, 0, 50, 100) << 2.0
            << QList<QRectF>{QRectF(0, 0, 50, 50), QRectF(0, 50, 50, 50)};
        QTest::newRow("single item fills an offset area")
            << QList<double>{5} << QRectF(10, 20, 30, 40) << 5.0 << QList<QRectF>{QRectF(10, 20, 30, 40)};
        // The sizes add up to 4, not to the 2 passed in. Scaling by 2 would make the tiles 20 and
        // 60 wide in an area of 40, so the expected 10 and 30 follow from the real sum.
        QTest::newRow("items keep their order and fill despite a smaller total")
            << QList<double>{1, 3} << QRectF(0, 0, 40, 10) << 2.0
            << QList<QRectF>{QRectF(0, 0, 10, 10), QRectF(10, 0, 30, 10)};
        QTest::newRow("no items") << QList<double>{} << QRectF(0, 0, 10, 10) << 1.0 << QList<QRectF>{};
        QTest::newRow("total of 0") << QList<double>{1, 2} << QRectF(0, 0, 10, 10) << 0.0 << QList<QRectF>{};
    }

    void squarify() {
        QFETCH(QList<double>, sizes);
        QFETCH(QRectF, area);
        QFETCH(double, total);
        QFETCH(QList<QRectF>, expected);
        std::vector<TreemapLayout::Item> items;
        for (const double size : sizes)
            items.push_back({QUuid::createUuid(), size});
        compareRects(TreemapLayout::squarify(items, area, total), expected);
    }

    void layout_data() {
        QTest::addColumn<QSharedPointer<TransferNode>>("tree");
        QTest::addColumn<QSizeF>("area");
        QTest::addColumn<QList<QByteArray>>("names");
        QTest::addColumn<QList<QRectF>>("rects");
        QTest::addColumn<QList<int>>("depths");

        const auto tree = [](TransferNode root) {
            return QSharedPointer<TransferNode>::create(std::move(root));
        };
        const auto folderOfOneFile = [&] {
            return tree(folderRecord("root", {folderRecord("d", {fileRecord("f", 1)})}));
        };

        QTest::newRow("root of size 0")
            << tree(folderRecord("root", {fileRecord("a", 0)})) << QSizeF(100, 100) << QList<QByteArray>{}
            << QList<QRectF>{} << QList<int>{};
        QTest::newRow("area 2 wide") << tree(folderRecord("root", {fileRecord("a", 10)})) << QSizeF(2, 100)
                                     << QList<QByteArray>{} << QList<QRectF>{} << QList<int>{};
        QTest::newRow("area 2 high") << tree(folderRecord("root", {fileRecord("a", 10)})) << QSizeF(100, 2)
                                     << QList<QByteArray>{} << QList<QRectF>{} << QList<int>{};
        QTest::newRow("area just over 2 wide")
            << tree(folderRecord("root", {fileRecord("a", 10)})) << QSizeF(2.5, 100) << QList<QByteArray>{"a"}
            << QList<QRectF>{QRectF(0, 0, 2.5, 100)} << QList<int>{0};

        // Sizes do not add up here: the folder claims 50 bytes but holds only empty files.
        std::vector<TransferNode> empties;
        empties.push_back(fileRecord("x", 0));
        empties.push_back(fileRecord("y", 0));
        QTest::newRow("folder of empty files gets only its own tile")
            << tree(folderRecord("root", {TransferNode("d", true, 50, std::move(empties))}))
            << QSizeF(100, 100) << QList<QByteArray>{"d"} << QList<QRectF>{QRectF(0, 0, 100, 100)}
            << QList<int>{0};
        // An empty child takes no share of the area: a gets 3 of 4 parts, 60 of the 80.
        QTest::newRow("empty children are left out, the others fill")
            << tree(folderRecord("root", {fileRecord("a", 3), fileRecord("z", 0), fileRecord("b", 1)}))
            << QSizeF(80, 20) << QList<QByteArray>{"a", "b"}
            << QList<QRectF>{QRectF(0, 0, 60, 20), QRectF(60, 0, 20, 20)} << QList<int>{0, 0};
        // The folder would get 10 / 1010 of 10000, about 99, which is below the minimum area. Its
        // share stays blank instead of going to the other tile, so big does not reach the full
        // width of 100.
        QTest::newRow("tile under the minimum area is dropped with its subtree")
            << tree(folderRecord("root",
                                 {fileRecord("big", 1000), folderRecord("small", {fileRecord("f", 10)})}))
            << QSizeF(100, 100) << QList<QByteArray>{"big"}
            << QList<QRectF>{QRectF(0, 0, 100000.0 / 1010, 100)} << QList<int>{0};
        QTest::newRow("folder exactly 40 wide is not entered")
            << folderOfOneFile() << QSizeF(40, 100) << QList<QByteArray>{"d"}
            << QList<QRectF>{QRectF(0, 0, 40, 100)} << QList<int>{0};
        QTest::newRow("folder exactly 40 high is not entered")
            << folderOfOneFile() << QSizeF(100, 40) << QList<QByteArray>{"d"}
            << QList<QRectF>{QRectF(0, 0, 100, 40)} << QList<int>{0};
        // The child is inset by 3 at the left, right and bottom and by 31 at the top, which leaves
        // 40.5 - 6 = 34.5 in width and 40.5 - 34 = 6.5 in height.
        QTest::newRow("folder of 40.5 x 40.5 is entered")
            << folderOfOneFile() << QSizeF(40.5, 40.5) << QList<QByteArray>{"d", "f"}
            << QList<QRectF>{QRectF(0, 0, 40.5, 40.5), QRectF(3, 31, 34.5, 6.5)} << QList<int>{0, 1};
        QTest::newRow("single child fills the interior inside padding and header")
            << folderOfOneFile() << QSizeF(200, 100) << QList<QByteArray>{"d", "f"}
            << QList<QRectF>{QRectF(0, 0, 200, 100), QRectF(3, 31, 194, 66)} << QList<int>{0, 1};
        // Each level loses 6 in width and 34 in height, from 400 x 400 down to 382 x 298. The last
        // folder is still well over 40 on both sides, so e is missing because of the depth limit
        // and not the size limit.
        QTest::newRow("nothing below depth 3")
            << tree(folderRecord(
                   "root",
                   {folderRecord(
                       "a",
                       {folderRecord("b", {folderRecord("c", {folderRecord("d", {fileRecord("e", 1)})})})})}))
            << QSizeF(400, 400) << QList<QByteArray>{"a", "b", "c", "d"}
            << QList<QRectF>{QRectF(0, 0, 400, 400), QRectF(3, 31, 394, 366), QRectF(6, 62, 388, 332),
                             QRectF(9, 93, 382, 298)}
            << QList<int>{0, 1, 2, 3};
    }

    void layout() {
        QFETCH(QSharedPointer<TransferNode>, tree);
        QFETCH(QSizeF, area);
        QFETCH(QList<QByteArray>, names);
        QFETCH(QList<QRectF>, rects);
        QFETCH(QList<int>, depths);

        // The move gives away the node that the row's shared pointer refers to, so tree must not
        // be read after this.
        const FileNodePtr root = buildTree(std::move(*tree));
        const QList<TreemapRect> tiles = TreemapLayout::layout(*root, QRectF(QPointF(0, 0), area));
        QList<QByteArray> actualNames;
        QList<QRectF> actualRects;
        QList<int> actualDepths;
        for (const TreemapRect& tile : tiles) {
            actualNames << tile.name;
            actualRects << tile.rect;
            actualDepths << tile.depth;
        }
        QCOMPARE(actualNames, names);
        compareRects(actualRects, rects);
        QCOMPARE(actualDepths, depths);
    }

    void tileDescribesItsNode() {
        const FileNodePtr root =
            buildTree(folderRecord("root", {folderRecord("d", {fileRecord("f", 500)}), fileRecord("g", 300),
                                            consolidatedRecord(4, 200)}));
        const QList<TreemapRect> tiles = TreemapLayout::layout(*root, QRectF(0, 0, 300, 200));
        QCOMPARE(tiles.size(), 4);
        for (const TreemapRect& tile : tiles) {
            QVERIFY(tile.node);
            QCOMPARE(tile.id, tile.node->id());
            QCOMPARE(tile.nodeID, tile.node->id());
            QCOMPARE(tile.name, tile.node->name());
            QCOMPARE(tile.size, tile.node->size());
            QCOMPARE(tile.isFile, !tile.node->isDirectory());
            // The tile's own flag stays false even for the last entry, whose node is a
            // consolidated one, as checked at the end.
            QVERIFY(!tile.isConsolidated);
        }
        QCOMPARE(tiles[0].name, QByteArray("d"));
        QVERIFY(!tiles[0].isFile);
        QCOMPARE(tiles[1].name, QByteArray("f"));
        QVERIFY(tiles[1].isFile);
        QVERIFY(tiles[3].node->isConsolidated());
    }

    void randomTrees_data() {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<int>("levels");
        QTest::addColumn<int>("fanOut");
        QTest::addColumn<QSizeF>("area");

        QTest::newRow("wide") << 1u << 2 << 400 << QSizeF(1600, 1000);
        QTest::newRow("deep") << 2u << 9 << 6 << QSizeF(1600, 1000);
        QTest::newRow("mixed") << 3u << 5 << 25 << QSizeF(900, 650);
        QTest::newRow("narrow area") << 4u << 5 << 25 << QSizeF(57.3, 900);
        QTest::newRow("small area") << 5u << 4 << 40 << QSizeF(160, 90);
    }

    // Whatever the tree: depth-0 tiles cover the area without overlap (short only of the dropped
    // children), every nested tile lies in its parent's interior, and the list is in pre-order.
    void randomTrees() {
        QFETCH(quint32, seed);
        QFETCH(int, levels);
        QFETCH(int, fanOut);
        QFETCH(QSizeF, area);

        QRandomGenerator random(seed);
        const FileNodePtr root = buildTree(randomFolder(random, "root", levels, fanOut));
        // The limits below come from a default-built Config and layout is called without one, so
        // the checks rely on both using the same defaults.
        const TreemapLayout::Config config;
        const QRectF drawingArea(QPointF(0, 0), area);
        const QList<TreemapRect> tiles = TreemapLayout::layout(*root, drawingArea);
        QVERIFY(!tiles.isEmpty());

        QHash<const FileNode*, qsizetype> indexOf;
        double topLevelArea = 0;
        qsizetype nonEmptyTopLevel = 0;
        // Children of size 0 get no tile and take no area, so they must not be counted as dropped
        // further down.
        for (const FileNode* child : root->children())
            nonEmptyTopLevel += child->size() > 0 ? 1 : 0;
        for (qsizetype i = 0; i < tiles.size(); ++i) {
            const TreemapRect& tile = tiles[i];
            QVERIFY(!indexOf.contains(tile.node));
            indexOf.insert(tile.node, i);
            QVERIFY(tile.size > 0);
            QVERIFY(tile.depth >= 0 && tile.depth < config.maxDepth);
            QVERIFY(tile.rect.width() * tile.rect.height() >= config.minArea);
            // The root has no tile, so top-level tiles are held against the whole area and skip
            // the checks on a parent's frame.
            if (tile.depth == 0) {
                QCOMPARE(tile.node->parent(), root.get());
                QVERIFY(contains(drawingArea, tile.rect));
                topLevelArea += tile.rect.width() * tile.rect.height();
                continue;
            }
            // The parent comes earlier, one level up, and holds this tile inside its frame.
            const auto parent = indexOf.constFind(tile.node->parent());
            QVERIFY(parent != indexOf.cend());
            const TreemapRect& parentTile = tiles[*parent];
            QCOMPARE(parentTile.depth, tile.depth - 1);
            const QRectF interior = parentTile.rect.adjusted(
                config.padding, config.headerHeight + config.padding, -config.padding, -config.padding);
            QVERIFY(contains(interior, tile.rect));
            // Pre-order: everything between the parent and this tile is deeper than the parent.
            for (qsizetype between = *parent + 1; between < i; ++between)
                QVERIFY(tiles[between].depth > parentTile.depth);
        }

        for (qsizetype i = 0; i < tiles.size(); ++i) {
            for (qsizetype j = i + 1; j < tiles.size(); ++j) {
                // Only top-level pairs are compared, because a nested tile overlaps the tiles that
                // hold it by design.
                if (tiles[i].depth == 0 && tiles[j].depth == 0)
                    QVERIFY(overlapArea(tiles[i].rect, tiles[j].rect) < 1e-6);
            }
        }
        const qsizetype dropped =
            nonEmptyTopLevel -
            std::count_if(tiles.cbegin(), tiles.cend(), [](const TreemapRect& t) { return t.depth == 0; });
        const double fullArea = area.width() * area.height();
        QVERIFY(topLevelArea <= fullArea * (1 + 1e-9));
        // Each dropped child had less than minArea, which bounds the blank part: with 3 non-empty
        // children and 2 tiles, at most one minArea may be missing. Since the tiles also lie
        // inside the area and do not overlap, a sum this close to the full area means that they
        // cover the rest.
        QVERIFY(topLevelArea > fullArea - double(dropped) * config.minArea - 1e-6);
    }
};

QTEST_GUILESS_MAIN(tst_TreemapLayout)
#include "tst_TreemapLayout.moc"
