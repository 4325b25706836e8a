/*
 * Checks the wiring between AppState, the panels, the treemap and the platform's services, in both
 * directions: a change in the state must show in the panels, and a click, a drop or a menu item
 * must come back as a change in the state or a call on a fake service. The first three tests put a
 * MainContentView over a small tree built in memory, through Content. The last two scan a scratch
 * folder in a ContentWindow, because they move files to the fake trash and depend on the screen
 * around the panels. Nodes are compared by identity, so a test fetches them from the tree that is
 * being shown.
 */
#include "ContentWindow.h"
#include "ScratchDir.h"
#include "TestTree.h"
#include "TreemapCanvasFixture.h"
#include "app/ContentView.h"
#include "app/MainContentView.h"
#include "model/FileNode.h"
#include "panels/CollectorChip.h"
#include "panels/CollectorView.h"
#include "panels/DetailPanelView.h"
#include "panels/ElidedTextLabel.h"
#include "panels/SidebarView.h"
#include "state/AppState.h"
#include "style/Icons.h"
#include "style/PlainButton.h"
#include "style/Theme.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace orvane;
using namespace orvane::test;

namespace {

// Real scans of small fixtures; they run slowly beside the rest of the suite under a sanitizer.
constexpr int ScanTimeoutMs = 60'000;

// /t: docs/ (a 30, b 20), c 40, d 10
FileNodePtr makeTree() {
    // The folder adds up to 50, so the top level runs 50, 40, 10 and "docs" runs 30, 20. The tests
    // count on that order: "docs" is row 0 at the top, and inside it "a" is row 0 and "b" row 1.
    std::vector<TransferNode> docs;
    docs.push_back(fileRecord("a", 30));
    docs.push_back(fileRecord("b", 20));
    std::vector<TransferNode> top;
    top.push_back(folderRecord("docs", std::move(docs)));
    top.push_back(fileRecord("c", 40));
    top.push_back(fileRecord("d", 10));
    return buildTree(folderRecord("t", std::move(top)));
}

// Looks at direct children only and compares the name's raw bytes. The result shares ownership of
// the node; it is empty when no child has the name.
FileNodePtr child(const FileNode& parent, QByteArrayView name) {
    for (FileNode* node : parent.children())
        if (node->nameView() == name)
            return node->shared();
    return {};
}

// Finds the row by the node's identity, then clicks the middle of its rectangle, which is in the
// viewport's coordinates. Without such a row the test is marked as failed, but the caller still
// runs on after this helper returns.
void clickRow(SidebarView& sidebar, const FileNodePtr& node) {
    for (qsizetype row = 0; row < sidebar.rowCount(); ++row) {
        if (sidebar.rowNode(row) == node) {
            QTest::mouseClick(sidebar.viewport(), Qt::LeftButton, {}, sidebar.rowRect(row).center());
            return;
        }
    }
    QFAIL("no row for the node");
}

// Plays a whole drag over the middle of the view: the enter event first, as a drop follows an
// enter in a real drag, then the drop. sendEvent handles each event before it returns, so the data
// may live on the stack. The result tells whether the view accepted the drop, not whether an item
// was added.
bool dropText(CollectorView& view, const QString& text) {
    QMimeData data;
    data.setText(text);
    const QPoint at(view.width() / 2, view.height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &drop);
    return drop.isAccepted();
}

// The main content over fakes, showing the tree of makeTree() at its top.
struct Content {
    // The order of these members matters: the state is built on the services' trash, and the view
    // on the state and the services. Destruction runs the other way, so the view goes before what
    // it refers to.
    FakeSystemServices services;
    AppState state{services.trash};
    FileNodePtr root;
    std::unique_ptr<MainContentView> view;

    explicit Content(FileNodePtr tree = makeTree()) : root(std::move(tree)) {
        // The state is filled before the view exists, so the view has to take its first content
        // from what the state already holds, not from a later change.
        state.rebuildNodeLookup(root);
        state.drillDown(root);
        view = std::make_unique<MainContentView>(state, services.fileManager, services.clipboard);
        view->resize(1000, 600);
        view->show();
    }
};

// The 36-character form, with hyphens and capitals but no braces; this is the text that the drop
// test hands to the collector.
QString idText(const FileNodePtr& node) {
    return node->id().toString(QUuid::WithoutBraces).toUpper();
}

} // namespace

class tst_PanelWiring : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        Theme::applyDarkAppearance(*qApp);
        Icons::installTheme();
    }

    void sidebarAndDetailPanelFollowTheState() {
        Content content;
        AppState& state = content.state;
        const FileNodePtr& root = content.root;
        QVERIFY(QTest::qWaitForWindowExposed(content.view.get()));
        auto* sidebar = content.view->sidebarPlace()->findChild<SidebarView*>();
        auto* detail = content.view->detailPlace()->findChild<DetailPanelView*>();
        QVERIFY(sidebar && detail);
        QCOMPARE(sidebar->rowCount(), 3);
        QCOMPARE(sidebar->rowNode(0), child(*root, "docs"));
        QCOMPARE(detail->root(), root);
        QVERIFY(!detail->node());

        // The detail panel shows the hovered node, else the selected one.
        const FileNodePtr c = child(*root, "c");
        const FileNodePtr d = child(*root, "d");
        state.setSelectedNode(c);
        QCOMPARE(detail->node(), c);
        state.setHoveredNode(d);
        QCOMPARE(detail->node(), d);
        // An empty pointer ends the hover. The selection was left alone by it, so "c" comes back.
        state.setHoveredNode({});
        QCOMPARE(detail->node(), c);

        // A file row toggles the selection; a folder row drills in.
        clickRow(*sidebar, d);
        QCOMPARE(state.selectedNode(), d);
        // "c" was still selected before the first click, so that click moved the selection to "d"
        // instead of clearing it. The second click finds "d" itself selected and clears it.
        clickRow(*sidebar, d);
        QVERIFY(!state.selectedNode());
        const FileNodePtr docs = child(*root, "docs");
        clickRow(*sidebar, docs);
        // The state and both panels are read straight after the click, with no wait, so they have
        // to follow within the handling of the click.
        QCOMPARE(state.currentRoot(), docs);
        QCOMPARE(sidebar->rowNode(0), child(*docs, "a"));
        QCOMPARE(detail->root(), docs);

        // Ctrl+click reveals through the platform's file manager.
        QTest::mouseClick(sidebar->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          sidebar->rowRect(1).center());
        // The sidebar now lists "docs", where row 1 is "b", the smaller of the two files; hence
        // this path.
        QCOMPARE(content.services.fileManager.revealed, QList<QByteArray>{"/t/docs/b"});
    }

    // The treemap and the detail panel only ask; the main content hands reveal and copy to the platform.
    void revealAndCopyReachTheServices() {
        Content content;
        const FakeSystemServices& services = content.services;
        QVERIFY(QTest::qWaitForWindowExposed(content.view.get()));
        TreemapCanvasView* canvas = content.view->canvas();
        // A default point is null, so it doubles as the mark for "no such block". The centre of a
        // block that has a size and lies within the canvas cannot be (0, 0).
        QPointF onC;
        for (const TreemapRect& block : canvas->blocks())
            if (block.name == "c")
                onC = block.rect.center();
        QVERIFY(!onC.isNull());

        QTest::mouseClick(canvas, Qt::LeftButton, Qt::ControlModifier, onC.toPoint());
        QCOMPARE(services.fileManager.revealed, QList<QByteArray>{"/t/c"});

        // The pointer rests on "c" before the menu is made. The menu's items then act on /t/c, and
        // the detail panel further down shows "c" as the hovered node, since nothing was selected.
        moveTo(*canvas, onC);
        const std::unique_ptr<QMenu> menu = canvas->makeContextMenu();
        // The items are triggered without opening the menu; QMenu::exec() would hold the test in
        // the menu's own event loop until someone closed it.
        for (QAction* action : menu->actions())
            if (action->text() == QLatin1String("Copy Path") ||
                action->text() == QLatin1String("Show in File Manager"))
                action->trigger();
        QCOMPARE(services.clipboard.copied, QList<QString>{QStringLiteral("/t/c")});
        // The fake keeps every call, so the list grows: one entry from the Ctrl+click, one from
        // the menu, and a third from the panel's button below. The extra parentheses keep the
        // comma inside the braces from splitting the macro's arguments.
        QCOMPARE(services.fileManager.revealed, (QList<QByteArray>{"/t/c", "/t/c"}));

        auto* detail = content.view->detailPlace()->findChild<DetailPanelView*>();
        QCOMPARE(detail->node(), child(*content.root, "c"));
        detail->findChild<PlainButton*>(QStringLiteral("reveal"))->click();
        QCOMPARE(services.fileManager.revealed, (QList<QByteArray>{"/t/c", "/t/c", "/t/c"}));
    }

    // A name with a newline and one with a right-to-left override read the same in every view, as
    // their bytes say, while "Copy Path" copies the path that names the file.
    void namesAreShownAsTheirBytesSayAndCopiedExactly() {
        std::vector<TransferNode> top;
        top.push_back(fileRecord("new\nline.txt", 40));
        // In UTF-8 the override U+202E takes three bytes, E2 80 AE, and the treemap's block and
        // the node are both looked up by these bytes.
        top.push_back(fileRecord("evil\u202Egpj.exe", 30));
        Content content(buildTree(folderRecord("t", std::move(top))));
        QVERIFY(QTest::qWaitForWindowExposed(content.view.get()));
        auto* sidebar = content.view->sidebarPlace()->findChild<SidebarView*>();
        auto* detail = content.view->detailPlace()->findChild<DetailPanelView*>();
        TreemapCanvasView* canvas = content.view->canvas();
        // Each name stands beside the text the views must show for it: the control character
        // becomes its code point in hexadecimal between angle brackets, so a newline, which is 10,
        // reads <U+000A>, and the rest of the name stays as it is.
        const struct {
            QByteArray name;
            QString shown;
        } cases[] = {{"new\nline.txt", QStringLiteral("new<U+000A>line.txt")},
                     {"evil\u202Egpj.exe", QStringLiteral("evil<U+202E>gpj.exe")}};
        for (const auto& [name, shown] : cases) {
            const FileNodePtr node = child(*content.root, name);
            QPointF on;
            for (const TreemapRect& block : canvas->blocks())
                if (block.name == name)
                    on = block.rect.center();
            QVERIFY(!on.isNull());
            // Hovering the block brings up the canvas's tooltip and also makes the node the detail
            // panel's, so the two can be compared in one round.
            moveTo(*canvas, on);
            QCOMPARE(canvas->tooltip()->name, shown);
            QCOMPARE(detail->node(), node);
            QCOMPARE(detail->findChild<ElidedTextLabel*>(QStringLiteral("name"))->text(), shown);
            QCOMPARE(detail->findChild<ElidedTextLabel*>(QStringLiteral("path"))->text(), "/t/" + shown);
            qsizetype row = 0;
            // Ends without a bound because the node is a direct child of the root on show and so
            // has a row.
            while (sidebar->rowNode(row) != node)
                ++row;
            // Only the start is compared, as the accessible name may go on after the file's name.
            QVERIFY(sidebar->rowAccessibleName(row).startsWith(shown));

            // Copies pile up in the fake; emptied here, the list holds just this round's path when
            // it is compared.
            content.services.clipboard.copied.clear();
            const std::unique_ptr<QMenu> menu = canvas->makeContextMenu();
            for (QAction* action : menu->actions())
                if (action->text() == QLatin1String("Copy Path"))
                    action->trigger();
            QCOMPARE(content.services.clipboard.copied, QStringList{"/t/" + QString::fromUtf8(name)});
        }
    }

    void collectorEditsTheStatesList() {
        ScratchDir scratch;
        QVERIFY(scratch.makeFile("keep.bin", 3000));
        QVERIFY(scratch.makeFile("old/junk.bin", 2000));
        QVERIFY(scratch.makeFile("tmp.bin", 1000));
        ContentWindow window;
        FakeSystemServices& services = window.services;
        AppState& state = window.state;
        ContentView& view = window.view;
        // A real scan that ends later. Until the treemap screen is up there is neither a current
        // root nor a collector to look for.
        state.scan(scratch.path());
        QTRY_COMPARE_WITH_TIMEOUT(view.screen(), ContentView::Screen::Treemap, ScanTimeoutMs);
        auto* collector = view.screenWidget()->findChild<CollectorView*>();
        QVERIFY(collector);
        QTRY_VERIFY(collector->isVisible());
        QVERIFY(collector->items().isEmpty());

        const FileNodePtr root = state.currentRoot();
        const FileNodePtr junk = child(*root, "old");
        const FileNodePtr tmp = child(*root, "tmp.bin");
        QVERIFY(dropText(*collector, idText(tmp)));
        // The view accepts this drop too, although the text names no node. That nothing was added
        // for it shows in the count below: two items, "tmp.bin" from the first drop and "old" from
        // the direct call.
        QVERIFY(dropText(*collector, QStringLiteral("not an identifier")));
        state.addToCollector(junk);
        QCOMPARE(state.collectorItems().size(), 2);
        QCOMPARE(collector->items(), state.collectorItems());

        // Removing the first chip removes its item from the state's list.
        CollectorChip* first = nullptr;
        // findChildren also returns chips that are hidden, so a chip counts only if it is visible
        // and carries the item's identifier.
        for (CollectorChip* chip : collector->findChildren<CollectorChip*>())
            if (chip->isVisible() && chip->itemId() == tmp->id())
                first = chip;
        QVERIFY(first);
        QTest::mouseClick(first->removeButton(), Qt::LeftButton);
        QCOMPARE(state.collectorItems().size(), 1);
        QCOMPARE(state.collectorItems().first().id, junk->id());
        // The view's list is compared with the state's after each edit: the removal has to reach
        // the state and come back to the panel, or the two would differ.
        QCOMPARE(collector->items(), state.collectorItems());

        QTest::mouseClick(collector->findChild<QPushButton*>(QStringLiteral("clear")), Qt::LeftButton);
        QVERIFY(state.collectorItems().isEmpty());
        QVERIFY(collector->items().isEmpty());

        // "Move to Trash" trashes through the state, which empties the list and scans again.
        state.addToCollector(tmp);
        QTest::mouseClick(collector->findChild<QPushButton*>(QStringLiteral("moveToTrash")), Qt::LeftButton);
        // The run may be over by now or still be going. The spy is made only in the second case;
        // for a signal that has already been sent its wait() would time out and fail the test.
        QVERIFY(!state.isTrashing() || QSignalSpy(&state, &AppState::isTrashingChanged).wait());
        QCOMPARE(services.trash.calls, QList<QByteArray>{scratch.filePath("tmp.bin")});
        QVERIFY(state.collectorItems().isEmpty());
        // The old tree is given up at once, before the new scan has delivered one, so there is a
        // moment without a current root.
        QVERIFY(!state.currentRoot());
        QTRY_VERIFY_WITH_TIMEOUT(state.currentRoot(), ScanTimeoutMs);
        // "root" still holds the old tree, so its address cannot have been used again: a different
        // pointer proves that the tree is new.
        QVERIFY(state.currentRoot() != root);
        QTRY_COMPARE_WITH_TIMEOUT(view.screen(), ContentView::Screen::Treemap, ScanTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(view.screenWidget(), ScanTimeoutMs);
        // Looked up afresh, because the screen may have been rebuilt for the new tree; the earlier
        // collector pointer is not used after the scan.
        auto* fresh = view.screenWidget()->findChild<CollectorView*>();
        QVERIFY(fresh);
        QVERIFY(fresh->items().isEmpty());
    }

    // While the trash moves the items, "Move to Trash" is off and says the move is under way: a second
    // press did nothing without a sign. It comes back when the run reports.
    void moveToTrashShowsTheRunUnderWay() {
        ScratchDir scratch;
        QVERIFY(scratch.makeFile("tmp.bin", 1000));
        ContentWindow window;
        FakeSystemServices& services = window.services;
        // With a refusal the item stays and no new scan follows, so the screen, and with it the
        // button pointer below, lasts to the end of the test. A success would replace the tree, as
        // in the test above.
        services.trash.succeeds = false;
        AppState& state = window.state;
        ContentView& view = window.view;
        state.scan(scratch.path());
        QTRY_COMPARE_WITH_TIMEOUT(view.screen(), ContentView::Screen::Treemap, ScanTimeoutMs);
        state.addToCollector(child(*state.currentRoot(), "tmp.bin"));
        auto* button = view.screenWidget()->findChild<QPushButton*>(QStringLiteral("moveToTrash"));
        QVERIFY(button);
        QTRY_VERIFY(button->isVisible());

        // Holds the run open so that the state in between can be looked at. The guard releases it
        // if a check fails and returns early; on the normal path the guard is dismissed first, so
        // that release() is called once.
        services.trash.hold();
        auto release = qScopeGuard([&] { services.trash.release(); });
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(state.isTrashing());
        QVERIFY(!button->isEnabled());
        QCOMPARE(button->text(), QStringLiteral("Moving to Trash..."));
        release.dismiss();
        services.trash.release();
        // As above, waits only while the run has not reported yet.
        QVERIFY(!state.isTrashing() || QSignalSpy(&state, &AppState::isTrashingChanged).wait());
        // Refused: the item stays, on the same screen, and the button is back.
        QCOMPARE(services.trash.calls.size(), 1);
        QVERIFY(button->isEnabled());
        QCOMPARE(button->text(), QStringLiteral("Move to Trash"));
    }
};

QTEST_MAIN(tst_PanelWiring)
#include "tst_PanelWiring.moc"
