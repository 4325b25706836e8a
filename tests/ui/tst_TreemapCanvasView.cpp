/*
 * Checks a canvas of tiles from the pointer's side and by its pixels: hover, tooltip, clicks,
 * context menu, drag data, the control for going up and the drawing itself. Each test starts with
 * a shown canvas whose tiles are already drawn, since the tiles of a new tree are drawn beside the
 * main thread. Drawing is judged by comparing a grabbed picture with one full pass or with colours
 * worked out by hand. Where the moment before a drawing is ready matters, the drawing pool is held
 * so that this state lasts.
 */
#include "HeldPool.h"
#include "TransferNode.h"
#include "TreemapCanvasFixture.h"
#include "model/FileNode.h"
#include "style/Icons.h"
#include "treemap/TreemapStyle.h"
#include "treemapview/NavigateUpView.h"
#include "treemapview/TreemapCanvasView.h"
#include "treemapview/TreemapLayers.h"
#include "treemapview/TreemapTooltip.h"

#include <QApplication>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace orvane;
using namespace orvane::test;

namespace {

// Separators have an empty text, so they get a visible mark that cannot be taken for an action
// without a label.
QStringList actionTexts(const QMenu& menu) {
    QStringList texts;
    for (const QAction* action : menu.actions())
        texts << (action->isSeparator() ? QStringLiteral("---") : action->text());
    return texts;
}

// Compares the full visible text and gives the first match, or null when no action has it. The
// menu keeps ownership of the action.
QAction* actionNamed(const QMenu& menu, const QString& text) {
    for (QAction* action : menu.actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// Another tree like the fixture's, its tiles mirrored left to right: another picture.
Fixture mirroredFixture() {
    // A second call makes a tree of its own, so the canvas meets it as one it has not shown, not
    // as a folder of the first.
    Fixture mirrored = makeFixture();
    // moveLeft keeps the width, so a tile's old right edge decides its new left one: movie.mkv
    // from 400 to 600 moves to 800 - 600 = 200 and ends at 400.
    for (TreemapRect& block : mirrored.blocks)
        block.rect.moveLeft(800 - block.rect.right());
    return mirrored;
}

// Gives `view` the tree of `fixture` as a scan would; the view keeps the fixture's nodes.
void showTree(TreemapCanvasView& view, const Fixture& fixture) {
    // Root and resolver are in place before the tiles come, so their identifiers can be looked up
    // at once. The lookup table is copied into the lambda and does not depend on the fixture
    // living on. An unknown identifier gives a null node.
    view.setRoot(fixture.root);
    view.setNodeResolver([lookup = fixture.lookup](const QUuid& id) { return lookup.value(id); });
    view.setBlocks(fixture.blocks);
}

} // namespace

// Positions in these tests are canvas coordinates on an 800 by 300 area, with docs on the left,
// movie.mkv from 400 to 600 and ghost, a tile without a node, to the right of it.
class tst_TreemapCanvasView : public QObject {
    Q_OBJECT

    Fixture m_fixture;
    std::unique_ptr<TreemapCanvasView> m_view;

private Q_SLOTS:
    void initTestCase() { Icons::installTheme(); }

    void init() {
        m_fixture = makeFixture();
        // Exposure is enough for most tests, which use only the pointer. The one that needs
        // keyboard focus activates the window itself.
        m_view = shownCanvas(m_fixture);
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        // Without this wait a grab could catch the bare background, as the first drawing of a tree
        // is not done at once.
        QVERIFY(waitForTiles(*m_view));
    }

    void cleanup() { m_view.reset(); }

    // The first three points all lie in report.pdf and give one report between them, while the
    // stored pointer position still follows each move, as the check for (250, 200) shows.
    void hoverReportsOnlyChangesOfTile() {
        QSignalSpy hovers(m_view.get(), &TreemapCanvasView::onHover);
        moveTo(*m_view, {100, 100});
        moveTo(*m_view, {120, 110});
        moveTo(*m_view, {250, 200});
        QCOMPARE(hovers.count(), 1);
        QCOMPARE(hovers[0][0].value<FileNodePtr>(), m_fixture.node("report.pdf"));
        QCOMPARE(m_view->hover().pointer(), std::optional<QPointF>(QPointF(250, 200)));

        moveTo(*m_view, {500, 100});
        QCOMPARE(hovers.count(), 2);
        QCOMPARE(hovers[1][0].value<FileNodePtr>(), m_fixture.node("movie.mkv"));
        QCOMPARE(m_view->hoveredBlock()->name, QByteArray("movie.mkv"));
    }

    // A pointer within 1.5 of a tile's edge does not hit that tile. The nested file begins at x =
    // 3, so 4.5 falls through to docs around it, while 1.5 from the canvas edge leaves no tile at
    // all.
    void hoverNearEdges_data() {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<QByteArray>("hovered"); // empty for none
        QTest::newRow("inside the nested file") << QPointF(150, 150) << QByteArray("report.pdf");
        QTest::newRow("1.5 inside the nested file's edge") << QPointF(4.5, 150) << QByteArray("docs");
        QTest::newRow("1.5 inside a top-level edge") << QPointF(1.5, 150) << QByteArray();
        QTest::newRow("on the 12-wide folder") << QPointF(309, 37) << QByteArray("tiny");
        QTest::newRow("unknown node still hovers") << QPointF(700, 150) << QByteArray("ghost");
    }

    void hoverNearEdges() {
        QFETCH(QPointF, point);
        QFETCH(QByteArray, hovered);
        QSignalSpy hovers(m_view.get(), &TreemapCanvasView::onHover);
        // Starting on movie.mkv makes the second move a change in every row, even in the one that
        // ends on no tile, so the count is 2 throughout.
        moveTo(*m_view, {500, 100});
        moveTo(*m_view, point);
        QCOMPARE(m_view->hoveredBlock() ? m_view->hoveredBlock()->name : QByteArray(), hovered);
        QCOMPARE(hovers.count(), 2);
        QCOMPARE(hovers[1][0].value<FileNodePtr>(),
                 hovered.isEmpty() ? FileNodePtr() : m_fixture.node(hovered));
        // The tooltip depends on there being a tile, not on a known node: over ghost it is shown
        // though no node can be reported.
        QCOMPARE(m_view->tooltipRect().isEmpty(), hovered.isEmpty());
    }

    // The second report carries a null node, which is how listeners learn that nothing is hovered
    // any more.
    void leavingClearsHoverAndTooltip() {
        QSignalSpy hovers(m_view.get(), &TreemapCanvasView::onHover);
        moveTo(*m_view, {500, 100});
        QVERIFY(!m_view->tooltipRect().isEmpty());
        leave(*m_view);
        QCOMPARE(hovers.count(), 2);
        QCOMPARE(hovers[1][0].value<FileNodePtr>(), FileNodePtr());
        QVERIFY(!m_view->hoveredBlock());
        QVERIFY(!m_view->hover().pointer());
        QVERIFY(m_view->tooltipRect().isEmpty());
    }

    // New tiles under a pointer at rest: the tile now under it is hovered and reported.
    void newTilesUnderARestingPointer_data() {
        QTest::addColumn<QByteArray>("tileThere"); // the new tile under the pointer; empty for none
        QTest::newRow("another tile") << QByteArray("report.pdf");
        QTest::newRow("the same tile again") << QByteArray("movie.mkv");
        QTest::newRow("no tile") << QByteArray();
    }

    void newTilesUnderARestingPointer() {
        QFETCH(QByteArray, tileThere);
        moveTo(*m_view, {500, 100});
        // Made after the pointer came to rest, so that only the report caused by the new tiles is
        // counted.
        QSignalSpy hovers(m_view.get(), &TreemapCanvasView::onHover);
        QList<TreemapRect> blocks;
        if (!tileThere.isEmpty()) {
            TreemapRect block = m_fixture.block(tileThere);
            // Covers x from 400 to 600, so the resting pointer at (500, 100) is well inside
            // whichever tile is used. Depth 0 makes a nested tile stand as a top-level one.
            block.rect = QRectF(400, 0, 200, 300);
            block.depth = 0;
            blocks << block;
        }
        m_view->setBlocks(blocks);
        // The hover is brought up to date some time after setBlocks returns, so the count is
        // retried. One report is expected even when the same tile comes back.
        QTRY_COMPARE(hovers.count(), 1);
        QCOMPARE(hovers[0][0].value<FileNodePtr>(),
                 tileThere.isEmpty() ? FileNodePtr() : m_fixture.node(tileThere));
        QCOMPARE(m_view->hoveredBlock() ? m_view->hoveredBlock()->name : QByteArray(), tileThere);
        QCOMPARE(m_view->tooltipRect().isEmpty(), tileThere.isEmpty());
        if (!tileThere.isEmpty())
            QCOMPARE(m_view->tooltip()->name, QString::fromUtf8(tileThere));
    }

    // The list goes empty and full again with no pointer over the canvas. Events are processed
    // before the check, so that a postponed hover update would have had its chance to report.
    void newTilesWithoutPointerReportNothing() {
        QSignalSpy hovers(m_view.get(), &TreemapCanvasView::onHover);
        m_view->setBlocks({});
        m_view->setBlocks(m_fixture.blocks);
        QCoreApplication::processEvents();
        QCOMPARE(hovers.count(), 0);
        QVERIFY(!m_view->hoveredBlock());
    }

    // The tooltip's centre follows the placement rule; a tooltip too wide for that place near an edge
    // moves in by what would be cut, so that it is always drawn whole.
    void tooltipFollowsThePointer_data() {
        QTest::addColumn<QPointF>("pointer");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QPointF>("center");
        QTest::addColumn<double>("boxCenterX");
        // With 224 in all, half the box is 112. Centred at x = 100 it would begin at -12, so it
        // moves in by 12 to 112. On the right 700 + 112 = 812 passes the edge by 12, which gives
        // 688.
        const QByteArray widest(32, 'W'); // the box is 200 + 2 x 12 wide
        // The other rows show the ordinary offset of 22 to the right and 44 up, as (400, 150)
        // gives (422, 106). Here 32 and -24 are both too small, so the centre is held at (100,
        // 30).
        QTest::newRow("near the left and top edges")
            << QPointF(10, 20) << QByteArray("movie.mkv") << QPointF(100, 30) << 100.0;
        QTest::newRow("near the right edge")
            << QPointF(790, 200) << QByteArray("movie.mkv") << QPointF(700, 156) << 700.0;
        QTest::newRow("widest, at the left edge") << QPointF(3, 150) << widest << QPointF(100, 106) << 112.0;
        QTest::newRow("widest, at the right edge")
            << QPointF(797, 150) << widest << QPointF(700, 106) << 800.0 - 112;
        QTest::newRow("widest, in the middle") << QPointF(400, 150) << widest << QPointF(422, 106) << 422.0;
    }

    void tooltipFollowsThePointer() {
        QFETCH(QPointF, pointer);
        QFETCH(QByteArray, name);
        QFETCH(QPointF, center);
        QFETCH(double, boxCenterX);
        TreemapRect wide = m_fixture.block("ghost"); // its node is unknown: the tooltip shows the tile's name
        // One tile over the whole canvas keeps the hover the same for each pointer position, so
        // that only the placement varies.
        wide.rect = QRectF(0, 0, 800, 300);
        wide.name = name;
        m_view->setBlocks({wide});
        moveTo(*m_view, pointer);
        QVERIFY(m_view->tooltip());
        QCOMPARE(m_view->tooltip()->center, center);
        QCOMPARE(m_view->tooltip()->name, QString::fromLatin1(name));
        QCOMPARE(m_view->tooltip()->sizeText, QStringLiteral("42 B"));
        const QRectF box = m_view->tooltipRect();
        QVERIFY(box.width() <= 200 + 2 * 12);
        // `center` is the result of the placement rule, while the box may have been moved
        // sideways. Its height on the canvas stays the same, so only x has a column of its own.
        QCOMPARE(box.center(), QPointF(boxCenterX, center.y()));
        // Whole inside the canvas, and inside the tooltip's own widget, which draws it.
        QVERIFY(QRectF(m_view->rect()).contains(box));
        // The tooltip is painted by a child widget, which clips to its own area. A box that fits
        // the canvas could still be cut if that widget were too small.
        const auto* tooltip = m_view->findChild<TreemapTooltip*>();
        QVERIFY(tooltip && tooltip->isVisible());
        QVERIFY(QRectF(tooltip->geometry()).contains(box));
    }

    void tooltipFallsBackToTheTile() {
        TreemapRect ghost = m_fixture.block("ghost");
        // Names this long are shortened in the middle: the first 14 characters, three dots and the
        // last 14 make 31, which keeps the file's extension readable.
        ghost.name = QByteArray("a-very-long-name-of-a-deleted-file.txt"); // 38 characters
        m_view->setBlocks({ghost});
        moveTo(*m_view, {650, 100});
        QVERIFY(m_view->tooltip());
        QCOMPARE(m_view->tooltip()->name, QStringLiteral("a-very-long-na...leted-file.txt"));
        QCOMPARE(m_view->tooltip()->sizeText, QStringLiteral("42 B"));
    }

    // A name of 32 characters is not shortened, so here the width limit alone must hold: 200 for
    // the text and 12 on either side.
    void longNamesKeepTheTooltipNarrow() {
        TreemapRect wide = m_fixture.block("ghost");
        wide.rect = QRectF(0, 0, 800, 300);
        wide.name = QByteArray(32, 'W');
        m_view->setBlocks({wide});
        moveTo(*m_view, {400, 150});
        QCOMPARE(m_view->tooltipRect().width(), 200.0 + 2 * 12);
    }

    // The points reuse the fixture's geometry: (200, 15) is on docs above its nested tiles, (309,
    // 37) on the 12 wide folder, and (1, 100) too near the edge to hit a tile.
    void click_data() {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QByteArray>("drilledInto");
        QTest::addColumn<QByteArray>("revealed");
        QTest::newRow("file: nothing")
            << QPointF(500, 100) << Qt::KeyboardModifiers() << QByteArray() << QByteArray();
        QTest::newRow("Ctrl+click on a file reveals it")
            << QPointF(500, 100) << Qt::KeyboardModifiers(Qt::ControlModifier) << QByteArray()
            << QByteArray("/data/movie.mkv");
        QTest::newRow("folder too small for children drills down")
            << QPointF(309, 37) << Qt::KeyboardModifiers() << QByteArray("tiny") << QByteArray();
        QTest::newRow("Ctrl+click on a folder reveals it, no drill-down")
            << QPointF(200, 15) << Qt::KeyboardModifiers(Qt::ControlModifier) << QByteArray()
            << QByteArray("/data/docs");
        QTest::newRow("unknown node: nothing")
            << QPointF(700, 100) << Qt::KeyboardModifiers(Qt::ControlModifier) << QByteArray()
            << QByteArray();
        QTest::newRow("between tiles: nothing")
            << QPointF(1, 100) << Qt::KeyboardModifiers() << QByteArray() << QByteArray();
    }

    void click() {
        QFETCH(QPointF, point);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QByteArray, drilledInto);
        QFETCH(QByteArray, revealed);
        QSignalSpy drills(m_view.get(), &TreemapCanvasView::onDrillDown);
        QSignalSpy reveals(m_view.get(), &TreemapCanvasView::onReveal);
        // No move is sent by the test beforehand, so the click has to find its tile from its own
        // position.
        QTest::mouseClick(m_view.get(), Qt::LeftButton, modifiers, point.toPoint());
        QCOMPARE(drills.count(), drilledInto.isEmpty() ? 0 : 1);
        if (!drilledInto.isEmpty())
            QCOMPARE(drills[0][0].value<FileNodePtr>(), m_fixture.node(drilledInto));
        // Both counts are checked in each row, so a Ctrl+click on a folder must reveal it and also
        // not drill down.
        QCOMPARE(reveals.count(), revealed.isEmpty() ? 0 : 1);
        if (!revealed.isEmpty())
            QCOMPARE(reveals[0][0].value<FileNodePtr>()->path(), revealed);
    }

    void otherButtonsDoNotClick() {
        QSignalSpy drills(m_view.get(), &TreemapCanvasView::onDrillDown);
        // The same spot drills down with the left button, so the button is the only reason for
        // nothing to happen.
        QTest::mouseClick(m_view.get(), Qt::MiddleButton, {}, QPoint(309, 37));
        QCOMPARE(drills.count(), 0);
    }

    void contextMenuItems_data() {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<QStringList>("items");
        const QString separator = QStringLiteral("---");
        QTest::newRow("file") << QPointF(500, 100)
                              << QStringList{"Collect for Deletion", separator, "Copy Path",
                                             "Show in File Manager"};
        QTest::newRow("folder") << QPointF(200, 15)
                                << QStringList{"Collect for Deletion", "Drill Down", separator, "Copy Path",
                                               "Show in File Manager"};
        QTest::newRow("unknown node") << QPointF(700, 100) << QStringList();
        QTest::newRow("nothing hovered") << QPointF(1, 100) << QStringList();
    }

    // The menu is built for the tile hovered at that moment. Without a tile, or with one whose
    // node is unknown, it is an empty menu and not a null pointer.
    void contextMenuItems() {
        QFETCH(QPointF, point);
        QFETCH(QStringList, items);
        moveTo(*m_view, point);
        const std::unique_ptr<QMenu> menu = m_view->makeContextMenu();
        QCOMPARE(actionTexts(*menu), items);
    }

    void contextMenuActions() {
        const FileNodePtr docs = m_fixture.node("docs");
        moveTo(*m_view, {200, 15});
        // Made while docs is hovered. The node must be remembered by the actions, as the hover is
        // cleared before the first of them is triggered.
        const std::unique_ptr<QMenu> menu = m_view->makeContextMenu();
        QSignalSpy collects(m_view.get(), &TreemapCanvasView::onCollect);
        QSignalSpy drills(m_view.get(), &TreemapCanvasView::onDrillDown);
        QSignalSpy copies(m_view.get(), &TreemapCanvasView::onCopyPath);
        QSignalSpy reveals(m_view.get(), &TreemapCanvasView::onReveal);
        // The menu acts on the tile it was opened for, even after the pointer moved on.
        leave(*m_view);

        actionNamed(*menu, QStringLiteral("Collect for Deletion"))->trigger();
        QCOMPARE(collects.count(), 1);
        QCOMPARE(collects[0][0].value<FileNodePtr>(), docs);
        actionNamed(*menu, QStringLiteral("Drill Down"))->trigger();
        QCOMPARE(drills.count(), 1);
        QCOMPARE(drills[0][0].value<FileNodePtr>(), docs);
        actionNamed(*menu, QStringLiteral("Copy Path"))->trigger();
        QCOMPARE(copies.count(), 1);
        QCOMPARE(copies[0][0].value<FileNodePtr>(), docs);
        actionNamed(*menu, QStringLiteral("Show in File Manager"))->trigger();
        QCOMPARE(reveals.count(), 1);
        QCOMPARE(reveals[0][0].value<FileNodePtr>(), docs);
        // Still one of each, so copying and revealing did not collect or drill down a second time.
        QCOMPARE(collects.count() + drills.count(), 2);
    }

    // The open context menu hides the hover tooltip, from the pointer's tile or the keyboard's (which
    // stays when the menu takes the pointer).
    void tooltipHidesUnderTheContextMenu_data() {
        QTest::addColumn<bool>("byKeyboard");
        QTest::newRow("pointer") << false;
        QTest::newRow("keyboard") << true;
    }

    void tooltipHidesUnderTheContextMenu() {
        QFETCH(bool, byKeyboard);
        if (byKeyboard) {
            // init waits only for exposure, and the canvas can take keyboard focus only in an
            // active window.
            m_view->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(m_view.get()));
            m_view->clearFocus(); // the window's activation may have given it
            m_view->setFocus(Qt::TabFocusReason);
        } else {
            moveTo(*m_view, {200, 15});
        }
        QVERIFY(m_view->tooltip());
        // Stays empty if no menu ever opened, which a plain bool could not tell apart from a
        // tooltip that was still shown.
        std::optional<bool> hiddenWhileOpen;
        QTimer poll;
        // The tooltip has to be looked at while the menu is open, and opening it may hold up the
        // code below until it closes. The timer reads the state from within and then closes the
        // menu.
        connect(&poll, &QTimer::timeout, m_view.get(), [&] {
            if (QWidget* menu = QApplication::activePopupWidget()) {
                hiddenWhileOpen = !m_view->tooltip();
                menu->close();
            }
        });
        poll.start(10);
        if (byKeyboard) {
            QTest::keyClick(m_view.get(), Qt::Key_Menu);
        } else {
            // Sent straight to the canvas with the position of the hovered tile, both in its own
            // and in global coordinates.
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(200, 15),
                                    m_view->mapToGlobal(QPoint(200, 15)));
            QApplication::sendEvent(m_view.get(), &event);
        }
        QTRY_VERIFY(hiddenWhileOpen.has_value());
        QVERIFY(*hiddenWhileOpen);
    }

    void dragPayload_data() {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<QByteArray>("tile"); // empty when nothing is hovered
        QTest::addColumn<bool>("genericPreview");
        QTest::newRow("known file") << QPointF(500, 100) << QByteArray("movie.mkv") << false;
        QTest::newRow("unknown node keeps its identifier")
            << QPointF(700, 100) << QByteArray("ghost") << true;
        QTest::newRow("nothing hovered: empty text") << QPointF(1, 100) << QByteArray() << true;
    }

    void dragPayload() {
        QFETCH(QPointF, point);
        QFETCH(QByteArray, tile);
        QFETCH(bool, genericPreview);
        // Taken before any tile is hovered, as the picture that stands for no particular file. The
        // rows then tell whether the preview changed from it.
        const QImage generic = m_view->dragPreview().toImage();
        moveTo(*m_view, point);
        const std::unique_ptr<QMimeData> data = m_view->makeDragData();
        QVERIFY(data->hasText());
        // The identifier comes from the tile and not from its node, so an unknown node can still
        // be dragged. Without braces it is 32 hexadecimal digits and 4 hyphens, 36 characters in
        // upper case.
        const QString expected = tile.isEmpty()
                                     ? QString()
                                     : m_fixture.block(tile).nodeID.toString(QUuid::WithoutBraces).toUpper();
        QCOMPARE(data->text(), expected);
        QCOMPARE(data->text().size(), tile.isEmpty() ? 0 : 36);
        QCOMPARE(m_view->dragPreview().toImage() == generic, genericPreview);
    }

    // The control is a child of the canvas and takes its own click, which must come out as the
    // canvas's signal. It carries the name of the root now shown, here "data".
    void navigateUpControl() {
        NavigateUpView* control = m_view->navigateUpControl();
        QVERIFY(!control->isVisible());
        m_view->setCanNavigateUp(true);
        QVERIFY(control->isVisible());
        QCOMPARE(control->text(), QStringLiteral("data"));
        QCOMPARE(control->pos(), QPoint(10, 10));
        QSignalSpy ups(m_view.get(), &TreemapCanvasView::onNavigateUp);
        QTest::mouseClick(control, Qt::LeftButton);
        QCOMPARE(ups.count(), 1);
        m_view->setCanNavigateUp(false);
        QVERIFY(!control->isVisible());
    }

    // The tiles' name labels keep clear of the control while it is shown, wherever its name makes it end.
    void labelsKeepClearOfTheControl() {
        NavigateUpView* control = m_view->navigateUpControl();
        QVERIFY(m_view->labelObstacle().isNull());
        m_view->setCanNavigateUp(true);
        QCOMPARE(m_view->labelObstacle(), QRectF(control->geometry()));
        // A copy of the rectangle for the short name, kept because the obstacle changes with the
        // root below.
        const QRectF shortName = m_view->labelObstacle();
        const FileNodePtr longName = TransferNode("a-folder-with-a-much-longer-name", true, 0)
                                         .toFileNode("/data/a-folder-with-a-much-longer-name");
        m_view->setRoot(longName); // as a drill-down does
        // A longer name makes the control wider, so the obstacle has to be worked out anew when
        // the root changes and not only when the control is shown.
        QVERIFY(m_view->labelObstacle().right() > shortName.right());
        QCOMPARE(m_view->labelObstacle(), QRectF(control->geometry()));
        m_view->setCanNavigateUp(false);
        QVERIFY(m_view->labelObstacle().isNull());
    }

    // The cached layers must give exactly what one full pass draws for the same hover and selection.
    void cachedFrameEqualsFullPass_data() {
        // A negative x is never sent as a position. It makes the test let the pointer leave
        // instead.
        QTest::addColumn<QPointF>("pointer");     // outside the view for no hover
        QTest::addColumn<QByteArray>("selected"); // empty for none
        QTest::newRow("no focus") << QPointF(-1, -1) << QByteArray();
        QTest::newRow("top-level folder hovered") << QPointF(200, 15) << QByteArray();
        QTest::newRow("nested file hovered") << QPointF(150, 150) << QByteArray();
        QTest::newRow("selection only") << QPointF(-1, -1) << QByteArray("report.pdf");
        QTest::newRow("hover and selection apart") << QPointF(500, 100) << QByteArray("report.pdf");
        QTest::newRow("hovered tile selected") << QPointF(500, 100) << QByteArray("movie.mkv");
        // The selected tile lies within the hovered one here, so the emphasis of the two overlaps,
        // unlike in the rows where they are apart.
        QTest::newRow("selection inside the hovered folder") << QPointF(200, 15) << QByteArray("report.pdf");
    }

    void cachedFrameEqualsFullPass() {
        QFETCH(QPointF, pointer);
        QFETCH(QByteArray, selected);
        // Warm every cache with another state first, so the frame is made incrementally.
        moveTo(*m_view, {700, 100});
        (void)m_view->grab();
        if (pointer.x() >= 0)
            moveTo(*m_view, pointer);
        else
            leave(*m_view);
        if (!selected.isEmpty())
            m_view->setSelectedNodeID(m_fixture.node(selected)->id());
        // Counts the pixels in which the canvas differs from a single full pass in the same state.
        // Anything the caches kept from the earlier hover over ghost would show up here.
        QCOMPARE(differingFromFullPass(*m_view), 0);
    }

    // Fill opacity over the background, read at a plain spot of the unknown (grey) top-level tile.
    void fillOpacityOnScreen_data() {
        QTest::addColumn<QPointF>("pointer");
        QTest::addColumn<bool>("select");
        QTest::addColumn<double>("opacity");
        QTest::newRow("no focus") << QPointF(-1, -1) << false << 0.72;
        QTest::newRow("another tile hovered") << QPointF(500, 100) << false << 0.35;
        QTest::newRow("hovered") << QPointF(700, 100) << false << 0.85;
        QTest::newRow("selected, pointer outside") << QPointF(-1, -1) << true << 0.85;
    }

    void fillOpacityOnScreen() {
        QFETCH(QPointF, pointer);
        QFETCH(bool, select);
        QFETCH(double, opacity);
        // Inside ghost but away from the pointer at (700, 100), so the hovered row reads a plain
        // part of the same tile.
        const QPointF spot(700, 200);
        // With no tiles the grab gives the background alone. It has to be read at this very spot
        // because the background is a gradient.
        m_view->setBlocks({});
        const QColor background = pixel(m_view->grab().toImage(), spot);
        m_view->setBlocks(m_fixture.blocks);
        if (pointer.x() >= 0)
            moveTo(*m_view, pointer);
        if (select)
            m_view->setSelectedNodeID(m_fixture.block("ghost").nodeID);
        const QColor drawn = pixel(m_view->grab().toImage(), spot);
        // In a grey all three channels are equal, so red serves for the others too. With a
        // background of 0.1, a grey of 0.5 and opacity 0.72, a channel should read 0.1 + 0.4 x
        // 0.72 = 0.388, give or take 2.5 steps of 255.
        const double grey = TreemapStyle::fillColor(0, 0, 0.5, true).redF();
        for (const auto& [channel, back] :
             {std::pair{drawn.redF(), background.redF()}, std::pair{drawn.greenF(), background.greenF()},
              std::pair{drawn.blueF(), background.blueF()}})
            QVERIFY2(qAbs(channel - (back + (grey - back) * opacity)) < 2.5 / 255,
                     qPrintable(QStringLiteral("%1 vs %2").arg(channel).arg(back + (grey - back) * opacity)));
    }

    // Given tiles laid out for a size it has not reached yet (a side panel on its way), the canvas goes
    // on showing the picture it had, stretched to its size; once there, it draws the new tiles exactly.
    void onItsWayTheCanvasStretchesThePictureItHad() {
        const QImage before = m_view->grab().toImage();
        // The layout for half the width: x and width are halved while y and height stay, so
        // movie.mkv goes from 200 to 300.
        QList<TreemapRect> narrow = m_fixture.blocks;
        for (TreemapRect& block : narrow)
            block.rect =
                QRectF(block.rect.x() / 2, block.rect.y(), block.rect.width() / 2, block.rect.height());
        // The second argument tells which size the tiles were made for. The canvas is still 800
        // wide, so its picture must not change yet.
        m_view->setBlocks(narrow, QSizeF(400, 300));
        QCOMPARE(m_view->grab().toImage(), before);

        // Halfway there, 600 of 800 is a factor of 0.75, so what was at x = 700 is now looked for
        // at 525. Only plain spots are compared, as stretching blurs text and edges.
        m_view->resize(600, 300);
        const QImage stretched = m_view->grab().toImage();
        // Plain spots in the unknown tile, the file tile and the nested file.
        for (const QPointF spot : {QPointF(700, 200), QPointF(500, 150), QPointF(100, 200)})
            QVERIFY2(
                nearlyEqual(pixel(stretched, {spot.x() * 0.75, spot.y()}).rgba(), pixel(before, spot).rgba()),
                qPrintable(QStringLiteral("at %1").arg(spot.x())));

        // The canvas now has the size the tiles were made for, so the stretched picture must give
        // way to an exact drawing of the new ones.
        m_view->resize(400, 300);
        QCOMPARE(m_view->blocks(), narrow);
        QCOMPARE(differingFromFullPass(*m_view), 0);
    }

    // The tiles of a tree the canvas has not shown are drawn beside the main thread: until then it shows
    // its background alone, never a part of the picture, and then the whole of it.
    void anotherTreeIsShownOnceDrawnBeside() {
        m_view->setBlocks({});
        // Grabbed from the emptied canvas as the reference for what may be seen while the new tree
        // is still being drawn.
        const QImage background = m_view->grab().toImage();
        const Fixture another = mirroredFixture();
        // With the pool held the drawing cannot finish, so the waiting state can be examined
        // without racing against a worker thread.
        HeldPool pool(TreemapLayers::pool());
        showTree(*m_view, another);
        QVERIFY(m_view->awaitsTiles());
        QCOMPARE(differingPixels(m_view->grab().toImage(), background), 0);
        pool.release();
        // The finished drawing reaches the canvas only after the pool is free again, so this waits
        // for it before comparing.
        QVERIFY(waitForTiles(*m_view));
        QCOMPARE(differingFromFullPass(*m_view), 0);
    }

    // Within the tree it shows, the canvas draws new tiles at once, the pool being of no help.
    void aFolderOfTheSameTreeIsDrawnAtOnce() {
        // Held to the end of the test, so that a canvas which relied on the pool would still be
        // waiting at the check below.
        HeldPool pool(TreemapLayers::pool());
        m_view->setRoot(m_fixture.node("docs"));
        m_view->setBlocks({m_fixture.block("report.pdf"), m_fixture.block("tiny")});
        QVERIFY(!m_view->awaitsTiles());
        QCOMPARE(differingFromFullPass(*m_view), 0);
    }

    // A drawing beside the main thread that the canvas no longer needs is never shown.
    void aStaleDrawingIsDropped_data() {
        QTest::addColumn<bool>("resize"); // else a third tree comes
        QTest::newRow("another tree") << false;
        QTest::newRow("another size") << true;
    }

    // Two changes follow each other while the pool is held: the first asks for a drawing and the
    // second makes it out of date. Only the final state may be seen once the pool goes on.
    void aStaleDrawingIsDropped() {
        QFETCH(bool, resize);
        const Fixture another = mirroredFixture();
        // Built like the first tree but not mirrored, so a leftover drawing of the mirrored one
        // would differ clearly from what is expected.
        const Fixture third = makeFixture();
        HeldPool pool(TreemapLayers::pool());
        showTree(*m_view, another);
        if (resize)
            m_view->resize(600, 300);
        else
            showTree(*m_view, third);
        (void)m_view->grab();
        // The grab just before made the canvas paint in its new state while the old drawing was
        // still held. Now that drawing may finish, and it must not be used.
        pool.release();
        QVERIFY(waitForTiles(*m_view));
        QCOMPARE(differingFromFullPass(*m_view), 0);
    }

    void emptyListDrawsOnlyTheBackground() {
        m_view->setBlocks({});
        QCOMPARE(differingFromFullPass(*m_view), 0);
        // The gradient runs from the top-left to the bottom-right corner.
        const QImage drawn = m_view->grab().toImage();
        // Blue rises along the diagonal, so two spots near opposite corners show the direction of
        // the gradient without fixing its exact colours.
        QVERIFY(pixel(drawn, {20, 20}).blueF() < pixel(drawn, {780, 280}).blueF());
    }
};

// Runs the slots above with a QApplication, which widgets need. The line below brings in the
// meta-object code for the class defined here.
QTEST_MAIN(tst_TreemapCanvasView)
#include "tst_TreemapCanvasView.moc"
