/*
 * Checks how the treemap canvas presents itself to assistive technology: a list with one item for
 * each tile it shows, followed by the navigate-up control when there is one. Before each test
 * init() builds a new fixture and a shown, active canvas, and cleanup() destroys it. The tests
 * change the canvas through its setters or by key and pointer, then ask the accessible tree again.
 * Setting new blocks replaces the items, so an item fetched earlier is kept on purpose only where
 * its going invalid is tested.
 */
#include "TreemapCanvasFixture.h"
#include "style/Icons.h"
#include "treemapview/NavigateUpView.h"
#include "treemapview/TreemapCanvasView.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include <memory>

using namespace orvane;
using namespace orvane::test;

namespace {

// Delivers the key straight to the widget and returns once it is handled, so the new state can be
// checked on the next line.
void press(QWidget& widget, int key) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

} // namespace

class tst_TreemapAccessible : public QObject {
    Q_OBJECT

    Fixture m_fixture;
    std::unique_ptr<TreemapCanvasView> m_view;

    // Looked up at each call and not stored, since every test has a canvas of its own and a stored
    // interface would outlive it.
    QAccessibleInterface* canvas() const { return QAccessible::queryAccessibleInterface(m_view.get()); }

    // Searches by the name an item reports and gives the first match, or null if none has it. The
    // result holds until the blocks are set again.
    QAccessibleInterface* tileNamed(const QString& name) const {
        QAccessibleInterface* list = canvas();
        for (int i = 0; i < list->childCount(); ++i)
            if (list->child(i)->text(QAccessible::Name) == name)
                return list->child(i);
        return nullptr;
    }

private Q_SLOTS:
    void initTestCase() { Icons::installTheme(); }

    void init() {
        m_fixture = makeFixture();
        m_view = shownCanvas(m_fixture);
        // Tile focus depends on the canvas having the keyboard focus, which it can get only in an
        // active window.
        QVERIFY(QTest::qWaitForWindowActive(m_view.get()));
    }

    void cleanup() { m_view.reset(); }

    void canvasIsAListOfTheShownTiles() {
        QAccessibleInterface* list = canvas();
        QVERIFY(list);
        QCOMPARE(list->role(), QAccessible::List);
        QCOMPARE(list->text(QAccessible::Name), QStringLiteral("Treemap"));
        QCOMPARE(list->text(QAccessible::Description), QStringLiteral("data"));
        QCOMPARE(list->childCount(), 5);
        QCOMPARE(qsizetype(list->childCount()), m_view->tiles().shownCount());
        for (int i = 0; i < list->childCount(); ++i) {
            QAccessibleInterface* tile = list->child(i);
            QCOMPARE(tile->role(), QAccessible::ListItem);
            QCOMPARE(tile->parent(), list);
            QCOMPARE(list->indexOfChild(tile), i);
            QCOMPARE(tile->text(QAccessible::Name), QFile::decodeName(m_fixture.blocks[i].name));
        }
        // One past the last tile gives null rather than an invalid item.
        QVERIFY(!list->child(5));
    }

    // A tile too thin to draw is no item; the navigate-up control follows the tiles while shown.
    void onlyShownTilesAndTheControl() {
        QList<TreemapRect> blocks = m_fixture.blocks;
        TreemapRect thin = m_fixture.block("movie.mkv");
        // A copy of the movie tile needs ids of its own, or it would pass for the same tile and
        // node.
        thin.id = thin.nodeID = QUuid::createUuid();
        // One pixel wide at the canvas's right edge, too thin to be shown: six blocks are set and
        // still five items are counted.
        thin.rect = QRectF(799, 0, 1, 300);
        blocks << thin;
        m_view->setBlocks(blocks);
        QCOMPARE(canvas()->childCount(), 5);
        m_view->setCanNavigateUp(true);
        QCOMPARE(canvas()->childCount(), 6);
        QAccessibleInterface* control = canvas()->child(5);
        // The control appears as its own widget's interface and not as a tile item, yet it takes
        // the next index, 5, in the same list.
        QCOMPARE(control->object(), m_view->navigateUpControl());
        QCOMPARE(canvas()->indexOfChild(control), 5);
        // Over the tiles, the control is what lies at its place.
        const QPoint onControl = control->rect().center();
        QCOMPARE(canvas()->childAt(onControl.x(), onControl.y()), control);
    }

    void tileNamesSizesAndKinds_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        QTest::newRow("top-level folder") << "docs"
                                          << "610 B, folder";
        QTest::newRow("nested file") << "report.pdf"
                                     << "600 B, file";
        QTest::newRow("nested folder") << "tiny"
                                       << "10 B, folder";
        QTest::newRow("top-level file") << "movie.mkv"
                                        << "300 B, file";
        // ghost has no node to look up, so its size and kind have to come from the tile itself.
        QTest::newRow("unknown node: the tile's own") << "ghost"
                                                      << "42 B, folder";
    }

    void tileNamesSizesAndKinds() {
        QFETCH(QString, name);
        QFETCH(QString, description);
        QAccessibleInterface* tile = tileNamed(name);
        QVERIFY(tile);
        QVERIFY(tile->isValid());
        QCOMPARE(tile->text(QAccessible::Description), description);
        const QRect rect = m_fixture.block(name.toUtf8()).rect.toRect(); // whole numbers in the fixture
        // Tile rectangles are relative to the canvas while accessible ones are on the screen,
        // hence the shift by the canvas's origin.
        QCOMPARE(tile->rect(), rect.translated(m_view->mapToGlobal(QPoint(0, 0))));
        QCOMPARE(canvas()->childAt(tile->rect().center().x(), tile->rect().center().y()) == tile,
                 name != "docs"); // the centre of "docs" is on its nested file
    }

    // The selected node's tile is selected, found by its node rather than by the tile; each tile can
    // take the focus.
    void selectedNodesTileIsSelected() {
        QList<TreemapRect> blocks = m_fixture.blocks;
        // New tile ids with the node ids left alone: a selection matched by tile id would now find
        // nothing.
        for (TreemapRect& tile : blocks)
            tile.id = QUuid::createUuid();
        m_view->setBlocks(blocks);
        m_view->setSelectedNodeID(m_fixture.block("movie.mkv").nodeID);
        QCOMPARE(canvas()->childCount(), blocks.size());
        for (int i = 0; i < canvas()->childCount(); ++i) {
            const QAccessible::State state = canvas()->child(i)->state();
            QVERIFY(state.focusable);
            QCOMPARE(bool(state.selected), blocks[i].name == "movie.mkv");
        }
    }

    void currentTileIsTheFocusedChild() {
        // Setting the focus on a widget that already has it does nothing, so it is dropped first
        // to make the canvas see a real arrival by Tab, which starts at docs.
        m_view->clearFocus();
        m_view->setFocus(Qt::TabFocusReason);
        QCOMPARE(canvas()->focusChild(), tileNamed("docs"));
        QVERIFY(tileNamed("docs")->state().focused);
        press(*m_view, Qt::Key_Right);
        QCOMPARE(canvas()->focusChild(), tileNamed("movie.mkv"));
        QVERIFY(tileNamed("movie.mkv")->state().focused);
        QVERIFY(!tileNamed("docs")->state().focused);
        // Without focus no tile is focused, whatever the pointer hovers.
        m_view->clearFocus();
        moveTo(*m_view, {700, 100});
        // The pointer now rests on ghost. Hovering may mark a tile on the canvas, but it must not
        // be reported as keyboard focus.
        QVERIFY(!tileNamed("ghost")->state().focused);
        QVERIFY(canvas()->focusChild() != tileNamed("ghost"));
    }

    void itemsAreKeptUntilTheTilesChange() {
        const QAccessible::Id first = QAccessible::uniqueId(canvas()->child(3));
        QCOMPARE(QAccessible::uniqueId(canvas()->child(3)), first);
        // Even the same blocks set once more make new items: identity follows the call, not the
        // content of the tiles.
        m_view->setBlocks(m_fixture.blocks);
        QVERIFY(QAccessible::uniqueId(canvas()->child(3)) != first);
        QVERIFY(!QAccessible::accessibleInterface(first));
    }

    // An item asked about after its tile went answers as invalid, and none outlives the canvas.
    void itemsOfGoneTilesAreInvalid() {
        QAccessibleInterface* movie = tileNamed("movie.mkv");
        const QAccessible::Id id = QAccessible::uniqueId(movie);
        // Leaves docs alone, so the movie item held above has lost its tile but must still answer
        // calls.
        m_view->setBlocks({m_fixture.block("docs")});
        QVERIFY(!movie->isValid());
        QVERIFY(movie->text(QAccessible::Name).isEmpty());
        QVERIFY(movie->state().invalid);
        QCOMPARE(canvas()->childCount(), 1);
        // Asked for before the canvas goes, so that an item which was valid to the last is checked
        // along with the stale one.
        const QAccessible::Id docs = QAccessible::uniqueId(canvas()->child(0));
        m_view.reset();
        QVERIFY(!QAccessible::accessibleInterface(id));
        QVERIFY(!QAccessible::accessibleInterface(docs));
    }
};

QTEST_MAIN(tst_TreemapAccessible)
#include "tst_TreemapAccessible.moc"
