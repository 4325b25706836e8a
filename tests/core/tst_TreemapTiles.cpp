#include "SampleTiles.h"
#include "treemap/TreemapTiles.h"

#include <QTest>

using namespace orvane;
using namespace orvane::test;

namespace {

QByteArray nameOf(const std::optional<TreemapRect>& tile) {
    return tile ? tile->name : QByteArray();
}

} // namespace

class tst_TreemapTiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The shown tiles keep the list's order and leave out those too small to show, which the index
    // does not know either.
    void shownTilesInListOrder() {
        TreemapTiles tiles;
        tiles.setBlocks(sampleTiles());
        QCOMPARE(tiles.blocks(), sampleTiles());
        QByteArrayList shown;
        for (qsizetype i = 0; i < tiles.shownCount(); ++i) {
            shown << tiles.shown(i).name;
            QCOMPARE(tiles.shownIndex(tiles.shown(i).id), i);
        }
        QCOMPARE(shown, (QByteArrayList{"A", "A1", "A2", "B", "C"}));
        QCOMPARE(tiles.shownIndex(tileNamed(sampleTiles(), "thin").id), -1);
        QCOMPARE(tiles.shownIndex(QUuid::createUuid()), -1);
    }

    // New tiles replace the index: a tile of the old ones is not found among them.
    void newTilesReplaceTheIndex() {
        TreemapTiles tiles;
        tiles.setBlocks(sampleTiles());
        const QList<TreemapRect> inside{namedTile("A1", {0, 0, 600, 300}, 0),
                                        namedTile("A2", {600, 0, 200, 300}, 0)};
        tiles.setBlocks(inside);
        QCOMPARE(tiles.shownCount(), 2);
        QCOMPARE(tiles.shownIndex(tileNamed(sampleTiles(), "A2").id), 1);
        QCOMPARE(tiles.shownIndex(tileNamed(sampleTiles(), "B").id), -1);
        QCOMPARE(tiles.shown(1).rect, QRectF(600, 0, 200, 300));
    }

    void hitTestFindsTheDeepestTile_data() {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<QByteArray>("tile");
        QTest::newRow("a nested file") << QPointF(150, 150) << QByteArray("A1");
        QTest::newRow("the folder's header") << QPointF(150, 10) << QByteArray("A");
        QTest::newRow("a top-level file") << QPointF(500, 150) << QByteArray("B");
        QTest::newRow("off every tile") << QPointF(900, 150) << QByteArray();
    }

    void hitTestFindsTheDeepestTile() {
        QFETCH(QPointF, point);
        QFETCH(QByteArray, tile);
        TreemapTiles tiles;
        tiles.setBlocks(sampleTiles());
        QCOMPARE(nameOf(tiles.hitTest(point)), tile);
    }

    void neighbourAmongTheShownTiles() {
        TreemapTiles tiles;
        tiles.setBlocks(sampleTiles());
        const qsizetype a1 = tiles.shownIndex(tileNamed(sampleTiles(), "A1").id);
        const qsizetype c = tiles.shownIndex(tileNamed(sampleTiles(), "C").id);
        QCOMPARE(nameOf(tiles.neighbour(a1, TreemapInteraction::Direction::Right)), QByteArray("A2"));
        QCOMPARE(nameOf(tiles.neighbour(c, TreemapInteraction::Direction::Left)), QByteArray("B"));
        // "thin" lies right of C but is not shown.
        QCOMPARE(nameOf(tiles.neighbour(c, TreemapInteraction::Direction::Right)), QByteArray());
    }

    // Only a top-level tile stands for the folder a navigation up came from.
    void shownTopLevel() {
        TreemapTiles tiles;
        tiles.setBlocks(sampleTiles());
        QCOMPARE(nameOf(tiles.shownTopLevel(tileNamed(sampleTiles(), "B").nodeID)), QByteArray("B"));
        QCOMPARE(nameOf(tiles.shownTopLevel(tileNamed(sampleTiles(), "A1").nodeID)), QByteArray());
        QCOMPARE(nameOf(tiles.shownTopLevel(tileNamed(sampleTiles(), "thin").nodeID)), QByteArray());
    }

    // What assistive technology was told of the tiles is stale after new tiles and after a change of
    // folder, even before the folder's own tiles arrive.
    void generationCountsEveryChange() {
        TreemapTiles tiles;
        const quint64 start = tiles.generation();
        tiles.setBlocks(sampleTiles());
        const quint64 laidOut = tiles.generation();
        QVERIFY(laidOut != start);
        tiles.folderChanged();
        QVERIFY(tiles.generation() != laidOut);
        const quint64 changed = tiles.generation();
        tiles.setBlocks(sampleTiles());
        QVERIFY(tiles.generation() != changed);
    }
};

QTEST_APPLESS_MAIN(tst_TreemapTiles)
#include "tst_TreemapTiles.moc"
