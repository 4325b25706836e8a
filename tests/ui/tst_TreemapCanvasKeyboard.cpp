/*
 * Drives a canvas of tiles with synthetic key presses, focus changes and pointer moves, and checks
 * which tile is current, what the canvas asks for and what it paints. A fresh fixture and canvas
 * are made for each test, and the canvas's signals are written into one list of strings that the
 * tests compare whole. The canvas only requests navigation, so the tests play the application's
 * part by handing it a new root and new tiles. Keyboard and pointer share one hover, so the order
 * of moves, focus and keys within a test decides the result.
 */
#include "TreemapCanvasFixture.h"
#include "model/FileNode.h"
#include "style/Icons.h"
#include "treemap/TreemapInteraction.h"
#include "treemapview/TreemapCanvasView.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace orvane;
using namespace orvane::test;

namespace {

// Sends a key press and tells whether the canvas took it.
bool press(QWidget& widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // QApplication::sendEvent delivers synchronously, so the canvas has finished with the key when
    // the accepted flag is read. A widget that does not want a key ignores the event, which clears
    // the flag and lets the key travel on to a parent.
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(&widget, &event);
    return event.isAccepted();
}

// Looked up in the fixture and not in the view, so the point is right only while the canvas shows
// the fixture's own layout.
QPointF centreOf(const Fixture& fixture, QByteArrayView name) {
    return fixture.block(name).rect.center();
}

} // namespace

// QtTest runs init and cleanup around each test and each data row, so no hover, focus or recorded
// request carries over from one row to the next.
class tst_TreemapCanvasKeyboard : public QObject {
    Q_OBJECT

    Fixture m_fixture;
    // Made anew in init and destroyed in cleanup, which also ends the connections that write into
    // m_requests.
    std::unique_ptr<TreemapCanvasView> m_view;
    QStringList m_requests; // what the canvas asked for, as "drill docs", "up", "collect movie.mkv"...

    // An empty name stands for no current tile, which lets a test compare against one value
    // without first checking for null.
    QByteArray hovered() const {
        return m_view->hoveredBlock() ? m_view->hoveredBlock()->name : QByteArray();
    }

    // Focus as Tab gives it, from a canvas without focus.
    void tabInto() {
        // Setting focus on a widget that already has it sends no focus event, and the window's
        // activation may have given it already. Clearing it first makes the Tab reason arrive.
        m_view->clearFocus();
        m_view->setFocus(Qt::TabFocusReason);
        // A failing check leaves only this helper, not the test that called it, so the caller's
        // own checks still run afterwards.
        QVERIFY(m_view->hasFocus());
    }

    // The current tile: `name`, placed by the pointer before focus came (the first tile, "docs", for
    // none; the pointer cannot stand on "docs" away from its nested tiles at its centre).
    void startAt(const QByteArray& name) {
        // The pointer goes first because focus by Tab keeps a tile the pointer is already on.
        // Without such a tile it picks the first one.
        if (!name.isEmpty())
            moveTo(*m_view, centreOf(m_fixture, name));
        tabInto();
        // Checks the starting point itself, so a wrong start is not mistaken for a wrong key
        // response later in the test.
        QCOMPARE(hovered(), name.isEmpty() ? QByteArray("docs") : name);
    }

    // The application's answer to a drill-down or going up: the canvas shows `root` laid out as `blocks`.
    void show(const FileNodePtr& root, const QList<TreemapRect>& blocks) {
        // The root is set before the tiles, so that the canvas already knows the new folder when
        // its layout arrives.
        m_view->setRoot(root);
        m_view->setBlocks(blocks);
    }

private Q_SLOTS:
    // Runs once, before the first init, so the icon theme is in place for every canvas made here.
    void initTestCase() { Icons::installTheme(); }

    void init() {
        m_fixture = makeFixture();
        m_requests.clear();
        m_view = std::make_unique<TreemapCanvasView>();
        loadFixture(*m_view, m_fixture);
        // Builds a slot for each signal that carries a node. The inner lambda copies the pointer
        // `what`, which stays valid because string literals are passed. A drill into docs is thus
        // recorded as "drill docs".
        const auto record = [this](const char* what) {
            return [this, what](const FileNodePtr& node) {
                m_requests << QStringLiteral("%1 %2").arg(QLatin1String(what), node->displayName());
            };
        };
        connect(m_view.get(), &TreemapCanvasView::onDrillDown, this, record("drill"));
        connect(m_view.get(), &TreemapCanvasView::onCollect, this, record("collect"));
        connect(m_view.get(), &TreemapCanvasView::onReveal, this, record("reveal"));
        // Going up carries no node, so it is recorded as the bare word.
        connect(m_view.get(), &TreemapCanvasView::onNavigateUp, this, [this] { m_requests << "up"; });
        m_view->show();
        // A widget has keyboard focus only while its window is the active one, so being exposed
        // would not be enough for these tests.
        QVERIFY(QTest::qWaitForWindowActive(m_view.get()));
    }

    // The canvas goes before init replaces the fixture it was loaded from.
    void cleanup() { m_view.reset(); }

    // Each row gives a key, the state before it and three results: the current tile, the requests
    // and whether the event was accepted. A key can be taken without any effect, as an arrow at
    // the edge is, and that differs from a key passed on to the window.
    void keys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QByteArray>("start"); // empty: focus without a tile under the pointer
        QTest::addColumn<bool>("canNavigateUp");
        QTest::addColumn<QByteArray>("tile"); // the current tile afterwards
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<bool>("taken");
        // A default-constructed flag set is empty. The named variable has the exact column type,
        // which the stream operator of a row needs.
        const Qt::KeyboardModifiers none;
        QTest::newRow("Right: the next top-level tile") << int(Qt::Key_Right) << none << QByteArray() << false
                                                        << QByteArray("movie.mkv") << QStringList() << true;
        QTest::newRow("Right at the right edge: stays")
            << int(Qt::Key_Right) << none << QByteArray("ghost") << false << QByteArray("ghost")
            << QStringList() << true;
        QTest::newRow("Left at the left edge: stays") << int(Qt::Key_Left) << none << QByteArray() << false
                                                      << QByteArray("docs") << QStringList() << true;
        QTest::newRow("Left from the pointer's tile")
            << int(Qt::Key_Left) << none << QByteArray("ghost") << false << QByteArray("movie.mkv")
            << QStringList() << true;
        // Arrows move among tiles of the same level: from report.pdf the next stop is its sibling
        // tiny, not the top-level movie.mkv.
        QTest::newRow("Right: nested file to nested folder")
            << int(Qt::Key_Right) << none << QByteArray("report.pdf") << false << QByteArray("tiny")
            << QStringList() << true;
        QTest::newRow("Left: back to the nested file")
            << int(Qt::Key_Left) << none << QByteArray("tiny") << false << QByteArray("report.pdf")
            << QStringList() << true;
        // The folder docs encloses report.pdf but is of another level, so Up does not climb to it
        // and the tile stays.
        QTest::newRow("Up: nothing of its level above")
            << int(Qt::Key_Up) << none << QByteArray("report.pdf") << false << QByteArray("report.pdf")
            << QStringList() << true;
        // With Ctrl the arrow is not accepted and the tile does not move, which leaves the
        // combination free for a shortcut.
        QTest::newRow("Ctrl+Right is left to shortcuts")
            << int(Qt::Key_Right) << Qt::KeyboardModifiers(Qt::ControlModifier) << QByteArray() << false
            << QByteArray("docs") << QStringList() << false;
        QTest::newRow("Return on a folder drills down")
            << int(Qt::Key_Return) << none << QByteArray() << false << QByteArray("docs")
            << QStringList{"drill docs"} << true;
        // Enter on the keypad is a different key code from Return and arrives with the keypad
        // modifier, so both differences must be tolerated.
        QTest::newRow("keypad Enter on a small nested folder drills down")
            << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier) << QByteArray("tiny") << false
            << QByteArray("tiny") << QStringList{"drill tiny"} << true;
        QTest::newRow("Return on a file: nothing")
            << int(Qt::Key_Return) << none << QByteArray("movie.mkv") << false << QByteArray("movie.mkv")
            << QStringList() << true;
        QTest::newRow("Ctrl+Return on a file reveals it, as Ctrl+click")
            << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier) << QByteArray("movie.mkv")
            << false << QByteArray("movie.mkv") << QStringList{"reveal movie.mkv"} << true;
        // The tile ghost has no node behind it, so there is nothing to name in a request. The key
        // is still taken.
        QTest::newRow("Return on an unknown node: nothing")
            << int(Qt::Key_Return) << none << QByteArray("ghost") << false << QByteArray("ghost")
            << QStringList() << true;
        QTest::newRow("Backspace goes up") << int(Qt::Key_Backspace) << none << QByteArray("movie.mkv")
                                           << true << QByteArray("movie.mkv") << QStringList{"up"} << true;
        // Same key and tile as the row before, but going up is not possible, so the event is left
        // unaccepted for the window to handle.
        QTest::newRow("Backspace at the top goes on to the window")
            << int(Qt::Key_Backspace) << none << QByteArray("movie.mkv") << false << QByteArray("movie.mkv")
            << QStringList() << false;
        QTest::newRow("Delete collects the current tile")
            << int(Qt::Key_Delete) << none << QByteArray("report.pdf") << false << QByteArray("report.pdf")
            << QStringList{"collect report.pdf"} << true;
        QTest::newRow("Delete on an unknown node: nothing")
            << int(Qt::Key_Delete) << none << QByteArray("ghost") << false << QByteArray("ghost")
            << QStringList() << true;
        // Going up is possible in this row, which shows that Escape is passed on regardless and
        // does not act as a second Backspace.
        QTest::newRow("Escape goes on to the window") << int(Qt::Key_Escape) << none << QByteArray() << true
                                                      << QByteArray("docs") << QStringList() << false;
    }

    void keys() {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QByteArray, start);
        QFETCH(bool, canNavigateUp);
        QFETCH(QByteArray, tile);
        QFETCH(QStringList, requests);
        QFETCH(bool, taken);
        // Set before the start tile is chosen, so the canvas is in its final state when the key
        // arrives.
        m_view->setCanNavigateUp(canNavigateUp);
        startAt(start);
        QCOMPARE(press(*m_view, key, modifiers), taken);
        QCOMPARE(hovered(), tile);
        // The whole list is compared, so an additional or repeated request fails the row as much
        // as a lacking one.
        QCOMPARE(m_requests, requests);
    }

    // Arrow moves report each new tile once, as the pointer does, and the tooltip names it next to it.
    void keyboardHoverIsReportedAndShown() {
        tabInto();
        // Made after focus came, so the report of docs is not counted. The three presses then go
        // docs, movie.mkv, ghost, ghost, which makes two changes.
        QSignalSpy hovers(m_view.get(), &TreemapCanvasView::onHover);
        press(*m_view, Qt::Key_Right);
        press(*m_view, Qt::Key_Right);
        press(*m_view, Qt::Key_Right); // at the edge: no change
        QCOMPARE(hovers.count(), 2);
        QCOMPARE(hovers[0][0].value<FileNodePtr>(), m_fixture.node("movie.mkv"));
        QCOMPARE(hovers[1][0].value<FileNodePtr>(), FileNodePtr()); // "ghost" is unknown
        // Tells that the present hover belongs to the keyboard, which decides whether it outlives
        // the pointer leaving.
        QVERIFY(m_view->hover().keyboardHovers());
        QCOMPARE(m_view->tooltip()->name, QStringLiteral("ghost"));
        // With no pointer to follow, the tooltip is placed by the usual rule as if the pointer
        // stood at the tile's centre.
        QCOMPARE(m_view->tooltip()->center,
                 TreemapInteraction::tooltipCenter(centreOf(m_fixture, "ghost"), m_view->width()));
    }

    void tabShowsTheFirstTile() {
        // Made before focus this time, so that the report of the first tile is counted. Clearing
        // focus in tabInto adds none, as nothing is hovered yet.
        QSignalSpy hovers(m_view.get(), &TreemapCanvasView::onHover);
        tabInto();
        QCOMPARE(hovered(), QByteArray("docs"));
        QCOMPARE(hovers.count(), 1);
        QCOMPARE(hovers[0][0].value<FileNodePtr>(), m_fixture.node("docs"));
        QVERIFY(!m_view->tooltipRect().isEmpty());
    }

    // Focus by a click or with the window on its own shows no tile until a key is pressed.
    void focusWithoutTabWaitsForAKey_data() {
        QTest::addColumn<Qt::FocusReason>("reason");
        QTest::newRow("click") << Qt::MouseFocusReason;
        QTest::newRow("window") << Qt::ActiveWindowFocusReason;
    }

    void focusWithoutTabWaitsForAKey() {
        QFETCH(Qt::FocusReason, reason);
        m_view->clearFocus();
        m_view->setFocus(reason);
        QVERIFY(m_view->hasFocus());
        QVERIFY(!m_view->hoveredBlock());
        // The first key only makes the first tile current and does not also move on from it. Down
        // is used here, but the result is docs, where the keyboard starts.
        press(*m_view, Qt::Key_Down);
        QCOMPARE(hovered(), QByteArray("docs"));
    }

    // Whichever of the two acted last owns the hover. The steps go docs by Tab, movie.mkv by
    // pointer, ghost by key, and back to movie.mkv once the pointer really moves.
    void pointerAndKeyboardShareTheHover() {
        tabInto();
        moveTo(*m_view, {500, 100});
        QCOMPARE(hovered(), QByteArray("movie.mkv"));
        QVERIFY(!m_view->hover().keyboardHovers());
        press(*m_view, Qt::Key_Right);
        QCOMPARE(hovered(), QByteArray("ghost"));
        // A move without movement (a widget appearing under the pointer) leaves the keyboard's tile.
        moveTo(*m_view, {500, 100});
        QCOMPARE(hovered(), QByteArray("ghost"));
        // Ten pixels further is still inside movie.mkv, but it is a real movement, so the pointer
        // takes the hover back from the keyboard and the tooltip follows the pointer again.
        moveTo(*m_view, {510, 100});
        QCOMPARE(hovered(), QByteArray("movie.mkv"));
        QCOMPARE(m_view->tooltip()->center, TreemapInteraction::tooltipCenter({510, 100}, m_view->width()));
    }

    // The pointer starts on ghost and Tab keeps that tile. Left then moves to movie.mkv, which
    // makes the hover the keyboard's, so the pointer leaving forgets its position but not the
    // tile.
    void pointerLeavingKeepsTheKeyboardTile() {
        moveTo(*m_view, {700, 100});
        tabInto();
        press(*m_view, Qt::Key_Left);
        leave(*m_view);
        QCOMPARE(hovered(), QByteArray("movie.mkv"));
        QVERIFY(!m_view->hover().pointer());
        QVERIFY(!m_view->tooltipRect().isEmpty());
    }

    // With focus too, the pointer's own hover goes when the pointer leaves.
    void pointerLeavingTakesItsHover() {
        // Tab puts the keyboard on docs, but the pointer takes the hover over before it leaves.
        // The result is no tile at all, not a return to docs.
        tabInto();
        moveTo(*m_view, {500, 100});
        leave(*m_view);
        QVERIFY(!m_view->hoveredBlock());
        QVERIFY(m_view->tooltipRect().isEmpty());
    }

    void losingFocusDropsTheKeyboardTile() {
        tabInto();
        // Made after Tab so that it sees only the loss of focus, which must give exactly one
        // report, with a null node.
        QSignalSpy hovers(m_view.get(), &TreemapCanvasView::onHover);
        m_view->clearFocus();
        QVERIFY(!m_view->hoveredBlock());
        QVERIFY(m_view->tooltipRect().isEmpty());
        QCOMPARE(hovers.count(), 1);
        QCOMPARE(hovers[0][0].value<FileNodePtr>(), FileNodePtr());
    }

    // The pointer rests on movie.mkv while the keyboard moves on to ghost. When focus goes, the
    // tile under the resting pointer becomes current again without the pointer moving.
    void losingFocusGivesTheHoverBackToThePointer() {
        moveTo(*m_view, {500, 100});
        tabInto();
        press(*m_view, Qt::Key_Right);
        m_view->clearFocus();
        QCOMPARE(hovered(), QByteArray("movie.mkv"));
    }

    // After a drill-down or going up the current tile is the new folder's first, even where the tile
    // the keyboard was on is part of the new layout.
    void navigationStartsAtTheFirstTile() {
        tabInto();
        QSignalSpy hovers(m_view.get(), &TreemapCanvasView::onHover);
        press(*m_view, Qt::Key_Return);
        // Return only asks. The canvas still shows the old folder until the new layout is handed
        // over below.
        QCOMPARE(m_requests, QStringList{"drill docs"});
        TreemapRect report = m_fixture.block("report.pdf");
        TreemapRect tiny = m_fixture.block("tiny");
        // Inside docs these two are top-level tiles, so their depth falls to 0 and their
        // rectangles are widened to share the 800 by 300 canvas, 600 and 200 wide.
        report.depth = tiny.depth = 0;
        report.rect = QRectF(0, 0, 600, 300);
        tiny.rect = QRectF(600, 0, 200, 300);
        show(m_fixture.node("docs"), {report, tiny});
        // The current tile may settle only once events are processed, so the comparison is retried
        // until it holds or times out.
        QTRY_COMPARE(hovered(), QByteArray("report.pdf"));
        QCOMPARE(hovers.last()[0].value<FileNodePtr>(), m_fixture.node("report.pdf"));

        press(*m_view, Qt::Key_Right);
        QCOMPARE(hovered(), QByteArray("tiny"));
        m_view->setCanNavigateUp(true);
        press(*m_view, Qt::Key_Backspace);
        QCOMPARE(m_requests, (QStringList{"drill docs", "up"}));
        // Back in the outer folder tiny is still a tile, nested in docs, yet docs becomes current.
        // It is both the first tile and the folder just left, so a separate test tells these two
        // reasons apart.
        show(m_fixture.root, m_fixture.blocks);
        QTRY_COMPARE(hovered(), QByteArray("docs"));
        QCOMPARE(hovers.last()[0].value<FileNodePtr>(), m_fixture.node("docs"));
    }

    // Going up, the current tile is the folder just left, though another tile comes first.
    void goingUpStartsAtTheFolderLeft() {
        // This is the layout of docs that is shown after going up. report.pdf comes first and tiny
        // second, so landing on tiny cannot be the first-tile rule at work.
        TreemapRect report = m_fixture.block("report.pdf");
        TreemapRect tiny = m_fixture.block("tiny");
        report.depth = tiny.depth = 0;
        report.rect = QRectF(0, 0, 600, 300);
        tiny.rect = QRectF(600, 0, 200, 300);
        // Starts as a copy of a valid tile, then gets the identifiers, name, kind and full-canvas
        // rectangle of the one file that the inner folder shows.
        TreemapRect a = tiny;
        const FileNodePtr aNode = m_fixture.node("a");
        a.id = a.nodeID = aNode->id();
        a.name = "a";
        a.isFile = true;
        a.rect = QRectF(0, 0, 800, 300);
        show(m_fixture.node("tiny"), {a});
        m_view->setCanNavigateUp(true);
        tabInto();
        QTRY_COMPARE(hovered(), QByteArray("a"));
        // The key is pressed before the new layout comes, so that the canvas takes the change as
        // going up and not as a new folder.
        press(*m_view, Qt::Key_Backspace);
        show(m_fixture.node("docs"), {report, tiny});
        QTRY_COMPARE(hovered(), QByteArray("tiny"));
    }

    // New tiles for the same folder (a new size) keep the keyboard's tile where it is there.
    void relayoutKeepsTheKeyboardTile() {
        tabInto();
        press(*m_view, Qt::Key_Right);
        // A shallow copy until written to. Halving it leaves the fixture's own tiles as they were.
        QList<TreemapRect> blocks = m_fixture.blocks;
        for (TreemapRect& block : blocks)
            block.rect = QRectF(block.rect.topLeft() / 2, block.rect.size() / 2);
        m_view->setBlocks(blocks);
        // Lets any postponed update run before the check. A retrying comparison would succeed at
        // once on the old state and prove nothing here.
        QCoreApplication::processEvents();
        QCOMPARE(hovered(), QByteArray("movie.mkv"));
        // The tile must be the one from the new layout: movie.mkv at (400, 0), 200 by 300, has
        // become (200, 0), 100 by 150.
        QCOMPARE(m_view->hoveredBlock()->rect, QRectF(200, 0, 100, 150));
    }

    void contextMenuAtTheTile_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QByteArray>("tile"); // reached from the first tile with Right
        QTest::addColumn<QStringList>("items");
        // The empty string is the separator, whose action has no text.
        const QStringList file{"Collect for Deletion", "", "Copy Path", "Show in File Manager"};
        QTest::newRow("Menu key on a file")
            << int(Qt::Key_Menu) << Qt::KeyboardModifiers() << QByteArray("movie.mkv") << file;
        QTest::newRow("Shift+F10 on a folder")
            << int(Qt::Key_F10) << Qt::KeyboardModifiers(Qt::ShiftModifier) << QByteArray("docs")
            << QStringList{"Collect for Deletion", "Drill Down", "", "Copy Path", "Show in File Manager"};
    }

    void contextMenuAtTheTile() {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QByteArray, tile);
        QFETCH(QStringList, items);
        // Starts on docs, so the folder row needs no arrow at all. The file row presses Right
        // once, and reaching ghost fails the test instead of letting the loop run on.
        tabInto();
        while (hovered() != tile)
            QVERIFY(press(*m_view, Qt::Key_Right) && hovered() != "ghost");
        QList<QStringList> menus;
        QPoint menuAt;
        // An open popup takes over the input and may keep the key press from returning, so a timer
        // looks for it every 10 ms, notes what it holds and closes it.
        QTimer closer;
        connect(&closer, &QTimer::timeout, this, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                QStringList texts;
                for (const QAction* action : menu->actions())
                    texts << action->text();
                menus << texts;
                // Text and position are read before closing, while the menu certainly still
                // exists.
                menuAt = menu->pos();
                menu->close();
            }
        });
        closer.start(10);
        QVERIFY(press(*m_view, key, modifiers));
        // The Menu key may also come as a context menu event: still one menu.
        QContextMenuEvent fromKey(QContextMenuEvent::Keyboard, QPoint(1, 1),
                                  m_view->mapToGlobal(QPoint(1, 1)));
        QApplication::sendEvent(m_view.get(), &fromKey);
        // Waits for the menu, then for another 50 ms, about five ticks of the timer, in which a
        // second menu would have been seen and added to the list.
        QTRY_COMPARE(menus.size(), 1);
        QTest::qWait(50);
        QCOMPARE(menus.size(), 1);
        QCOMPARE(menus[0], items);
        // The menu opens at the centre of the tile, not at the (1, 1) that the extra event
        // carries, so the position also tells which request opened it.
        QCOMPARE(menuAt, m_view->mapToGlobal(centreOf(m_fixture, tile).toPoint()));
    }

    void focusRingInTheAccentColour() {
        m_view->clearFocus();
        // One pixel in from the left edge at half height, where only the ring should show the
        // accent colour.
        const QPointF onTheRing(1, 150);
        const QColor accent = m_view->palette().color(QPalette::Highlight);
        // Without focus the spot must not have the accent colour already, or the later match would
        // prove nothing.
        QVERIFY(!nearlyEqual(pixel(m_view->grab().toImage(), onTheRing).rgba(), accent.rgba()));
        tabInto();
        const QImage focused = m_view->grab().toImage();
        QVERIFY(nearlyEqual(pixel(focused, onTheRing).rgba(), accent.rgba()));
        // The top edge and the right edge of the 800 wide canvas, so that the ring is seen on more
        // than one side.
        QVERIFY(nearlyEqual(pixel(focused, {400, 1}).rgba(), accent.rgba()));
        QVERIFY(nearlyEqual(pixel(focused, {798.5, 150}).rgba(), accent.rgba()));
        // Inside the ring the tiles are drawn as without focus.
        QVERIFY(!nearlyEqual(pixel(focused, {500, 150}).rgba(), accent.rgba()));
    }

    // The ring shows only while the keyboard works the canvas: not after focus by a click, gone with
    // a click, back with a key.
    void focusRingOnlyForTheKeyboard() {
        const QPointF onTheRing(1, 150);
        const QColor accent = m_view->palette().color(QPalette::Highlight);
        // Grabs a fresh picture at each call, so every use sees the canvas as it is at that
        // moment.
        const auto ringShown = [&] {
            return nearlyEqual(pixel(m_view->grab().toImage(), onTheRing).rgba(), accent.rgba());
        };
        m_view->clearFocus();
        // A plain click on a file requests nothing, so its only lasting effects here are focus and
        // the hover.
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centreOf(m_fixture, "movie.mkv").toPoint());
        QVERIFY(m_view->hasFocus());
        QVERIFY(!ringShown());
        QTest::keyClick(m_view.get(), Qt::Key_Right);
        QVERIFY(ringShown());
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centreOf(m_fixture, "movie.mkv").toPoint());
        QVERIFY(m_view->hasFocus());
        QVERIFY(!ringShown());
        // The canvas has focus from the click, so Tab focus has to be given anew. It brings the
        // ring back without a key press.
        tabInto();
        QVERIFY(ringShown());
    }
};

// Supplies main with a QApplication and runs the private slots in the order they are declared. The
// include below is needed because a class with Q_OBJECT is defined in a source file.
QTEST_MAIN(tst_TreemapCanvasKeyboard)
#include "tst_TreemapCanvasKeyboard.moc"
