/*
 * Drives AppState through real scans of a scratch folder and through moves to a fake trash that
 * can refuse a path or hold back its moves. Tests that need files build a Session, scan, and then
 * call the state's methods directly or as short text operations; the others use a bare AppState,
 * some with a tree built in memory. Scans and moves end only while the event loop runs, so a test
 * has to get past waitForTree() or movesEnded() before it reads their outcome. A rescan builds new
 * nodes with new identifiers, so nodes are looked up again by relative path afterwards.
 */
#include "FakeTrash.h"
#include "ScratchDir.h"
#include "TestTree.h"
#include "model/FileNode.h"
#include "model/FileTree.h"
#include "scan/ScanCoordinator.h"
#include "state/AppState.h"

#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

using namespace orvane;
using namespace orvane::test;

namespace {

// Uses lstat, so a symbolic link counts as existing even when its target is gone. A path that
// can't be examined for another reason counts as missing too.
bool exists(const QByteArray& path) {
    struct stat st {};
    return lstat(path.constData(), &st) == 0;
}

// Waits until the moves to the trash are done and their outcome is in the collector.
bool movesEnded(AppState& state) {
    // isTrashing() has to be asked first: once the moves have ended the signal has already gone
    // by, and the spy would wait in vain for the full ten seconds. While moves still run, wait()
    // turns the event loop until the signal comes, and gives false at the time limit.
    return !state.isTrashing() || QSignalSpy(&state, &AppState::isTrashingChanged).wait(10'000);
}

// Meant for paths that exist: the result of lstat is not looked at, and a failed call leaves the
// zeroed struct, so the identity would be device 0 and inode 0. A symbolic link yields its own
// identity, not its target's.
FileIdentity identityOf(const QByteArray& path) {
    struct stat st {};
    lstat(path.constData(), &st);
    return {quint64(st.st_dev), quint64(st.st_ino)};
}

// A scanned folder with the state wired as the application shell wires it: every change of the
// coordinator's result reaches onScanComplete.
struct Session {
    // The order of these members matters. The trash needs the path of its folder and the state
    // needs the trash, so each is built after what it depends on and destroyed before it. The two
    // scratch folders are separate, so a file moved to the trash can't turn up again in a rescan
    // of the disk.
    ScratchDir disk;
    ScratchDir trashFolder;
    FakeTrash trash{trashFolder.path()};
    AppState state{trash};

    // disk: a/x 10, a/y 20, a/sub/deep 5, b/z 5, f 3, empty/
    Session() {
        // Connected before the first scan starts, so that no result is missed. Without this
        // connection the coordinator would finish its scan and the state would never get a current
        // root.
        QObject::connect(&state.coordinator(), &ScanCoordinator::scanResultChanged, &state,
                         &AppState::onScanComplete);
        disk.makeFile("a/x", 10);
        disk.makeFile("a/y", 20);
        disk.makeFile("a/sub/deep", 5);
        disk.makeFile("b/z", 5);
        disk.makeFile("f", 3);
        disk.makeDir("empty");
    }

    // Scans the scratch folder and waits for the tree to become the current root.
    [[nodiscard]] bool scan() {
        // Returns at once with the scan still under way; waitForTree() then runs the event loop in
        // which the result arrives.
        state.scan(disk.path());
        return waitForTree();
    }

    // Both conditions count: the result has to have reached the state, and the coordinator has to
    // be idle. It works for a rescan as well, because starting one clears the current root, so the
    // old tree can't satisfy the wait. False means that 20 seconds passed.
    [[nodiscard]] bool waitForTree() {
        return QTest::qWaitFor([this] { return state.currentRoot() && !state.coordinator().isScanning(); },
                               20000);
    }

    // The node at `relative` below the scan root ("" for the root itself).
    FileNodePtr node(const QByteArray& relative) const {
        // Starts at the scan root and not at the current root, so a path means the same node
        // wherever the user has navigated. Splitting "" gives one empty name, which is skipped, so
        // the root itself comes back. A name that isn't found sets the pointer to null, the
        // remaining names are skipped, and the result is a null handle; the same happens when
        // there is no scan root, as after "home".
        FileNode* node = state.scanRoot().get();
        for (const QByteArray& name : relative.split('/')) {
            if (name.isEmpty() || !node)
                continue;
            const auto children = node->children();
            const auto found = std::find_if(children.begin(), children.end(),
                                            [&](const FileNode* child) { return child->nameView() == name; });
            node = found == children.end() ? nullptr : *found;
        }
        return node ? node->shared() : FileNodePtr();
    }

    // Drops the scratch folder's path and the slash after it from each entry, so /tmp/s/a/sub
    // becomes "a/sub" when the folder is /tmp/s. The root's own path ends before that slash, and
    // mid() beyond the end gives an empty array, hence "" for the root.
    QList<QByteArray> stackPaths() const {
        QList<QByteArray> paths;
        const QByteArray prefix = disk.path();
        for (const FileNodePtr& entry : state.navigationStack())
            paths << entry->path().mid(prefix.size() + 1);
        return paths;
    }

    // Applies "down:<relative>", "up", "to:<index>", "home", "hover:<relative>" or "select:<relative>".
    void apply(const QString& operation) {
        // Takes all that follows the first colon, and is empty for "up" and "home". A path that
        // names no node hands a null handle to the state. In the last branch QFAIL marks the test
        // as failed but returns only from this helper, so the caller carries on with its next
        // step.
        const QString argument = operation.section(':', 1);
        if (operation.startsWith("down:"))
            state.drillDown(node(argument.toUtf8()));
        else if (operation == "up")
            state.navigateUp();
        else if (operation.startsWith("to:"))
            state.navigateTo(argument.toLongLong());
        else if (operation == "home")
            state.goHome();
        else if (operation.startsWith("hover:"))
            state.setHoveredNode(node(argument.toUtf8()));
        else if (operation.startsWith("select:"))
            state.setSelectedNode(node(argument.toUtf8()));
        else
            QFAIL(qPrintable("unknown operation " + operation));
    }
};

// The current root is always the last entry of the navigation stack, or null when the stack is
// empty, and files never get onto the stack. A failed check returns from this function only; the
// test is marked as failed but runs on.
void verifyInvariant(const AppState& state) {
    const QList<FileNodePtr>& stack = state.navigationStack();
    QCOMPARE(state.currentRoot(), stack.isEmpty() ? FileNodePtr() : stack.last());
    for (const FileNodePtr& entry : stack)
        QVERIFY(entry->isDirectory());
}

// The 36-character form with hyphens and without braces, such as
// 0F3B2C1D-1234-4ABC-8DEF-0123456789AB. QUuid writes lower case, hence the conversion.
QString standardText(const QUuid& id) {
    return id.toString(QUuid::WithoutBraces).toUpper();
}

} // namespace

// Each test builds its own Session or AppState, so none depends on what another left behind. A
// slot whose name ends in _data fills the table for the slot it is named after, which Qt Test then
// runs once per row.
class tst_AppState : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void startsEmpty() {
        FakeTrash trash("/nonexistent");
        AppState state(trash);
        QVERIFY(!state.currentRoot());
        QVERIFY(state.navigationStack().isEmpty());
        QVERIFY(!state.scanRoot());
        QVERIFY(!state.hoveredNode() && !state.selectedNode());
        QVERIFY(!state.lastScanDuration());
        QVERIFY(state.showSidebar() && state.showDetailPanel());
        QCOMPARE(state.nodeLookupSize(), 0);
        QVERIFY(state.collectorItems().isEmpty());
        QVERIFY(!state.coordinator().isScanning());

        // The coordinator's result can also change to nothing, as it does on going home, and that
        // change reaches onScanComplete too. With no result there, the call must neither set a
        // root nor signal one.
        QSignalSpy rootSpy(&state, &AppState::currentRootChanged);
        state.onScanComplete();
        QVERIFY(!state.currentRoot());
        QCOMPARE(rootSpy.count(), 0);
    }

    void completedScanBecomesTheCurrentRoot() {
        Session session;
        AppState& state = session.state;
        QSignalSpy rootSpy(&state, &AppState::currentRootChanged);
        QSignalSpy durationSpy(&state, &AppState::lastScanDurationChanged);
        QVERIFY(session.scan());

        const FileNodePtr root = state.coordinator().scanResult();
        QCOMPARE(root->path(), session.disk.path());
        QCOMPARE(state.currentRoot(), root);
        QCOMPARE(state.navigationStack(), QList<FileNodePtr>{root});
        QCOMPARE(state.scanRoot(), root);
        // One signal for the whole scan: the root is set once, when the tree is complete, and not
        // step by step while the walk goes on.
        QCOMPARE(rootSpy.count(), 1);
        verifyInvariant(state);

        // The lookup holds every node of the tree, and nothing else.
        QCOMPARE(state.nodeLookupSize(), root->tree().nodeCount());
        // The scratch folder gives 5 files and 5 folders, so 10 nodes. The sum fits only because
        // directoryCount() includes the root itself.
        QCOMPARE(state.nodeLookupSize(), root->fileCount() + root->directoryCount());
        for (const char* relative : {"", "a", "a/sub/deep", "f", "empty"}) {
            const FileNodePtr node = session.node(relative);
            QVERIFY2(node, relative);
            QCOMPARE(state.nodeById(node->id()), node);
        }
        QVERIFY(!state.nodeById(QUuid::createUuid()));

        // Coloured before it was shown, and the walk's duration taken over.
        QCOMPARE(root->assignedHue(), 0.5);
        // A file three levels down stands for the whole tree: colours have to reach below the
        // root's direct children.
        QVERIFY(session.node("a/sub/deep")->hasAssignedColor());
        QVERIFY(state.lastScanDuration());
        QCOMPARE(state.lastScanDuration(), state.coordinator().scanDuration());
        QVERIFY(durationSpy.count() >= 1);
    }

    // The expected stack runs from the scan root to the current folder, as relative paths. The
    // root is written "", so {""} means that only the root is left, while {} means an empty stack
    // with nothing shown at all.
    void navigation_data() {
        QTest::addColumn<QStringList>("operations");
        QTest::addColumn<QList<QByteArray>>("stack");

        // Navigating to an index keeps the entries up to and including it: index 0 of "", "a",
        // "a/sub" leaves the root alone.
        QTest::newRow("two drill-downs, then back to index 0")
            << QStringList{"down:a", "down:a/sub", "to:0"} << QList<QByteArray>{""};
        // Three entries have the indexes 0 to 2, so 3 is the first one out of range and catches a
        // comparison that is off by one.
        QTest::newRow("index equal to the stack's length is ignored")
            << QStringList{"down:a", "down:a/sub", "to:3"} << QList<QByteArray>{"", "a", "a/sub"};
        QTest::newRow("negative index is ignored")
            << QStringList{"down:a", "to:-1"} << QList<QByteArray>{"", "a"};
        QTest::newRow("index of the current entry keeps the stack")
            << QStringList{"down:a", "down:a/sub", "to:2"} << QList<QByteArray>{"", "a", "a/sub"};
        QTest::newRow("index 1 of 3")
            << QStringList{"down:a", "down:a/sub", "to:1"} << QList<QByteArray>{"", "a"};
        QTest::newRow("up once returns to the first drilled folder")
            << QStringList{"down:a", "down:a/sub", "up"} << QList<QByteArray>{"", "a"};
        QTest::newRow("up twice returns to the root")
            << QStringList{"down:a", "down:a/sub", "up", "up"} << QList<QByteArray>{""};
        QTest::newRow("a third up does nothing")
            << QStringList{"down:a", "down:a/sub", "up", "up", "up"} << QList<QByteArray>{""};
        QTest::newRow("drilling into a file is ignored") << QStringList{"down:f"} << QList<QByteArray>{""};
        QTest::newRow("a nested folder skips the one between")
            << QStringList{"down:a/sub"} << QList<QByteArray>{"", "a/sub"};
        // Going up removes the last stack entry and does not look for the parent folder on disk.
        // From "a/sub", entered straight from the root, it leads to the root and not to "a".
        QTest::newRow("up from a nested folder goes straight back")
            << QStringList{"down:a/sub", "up"} << QList<QByteArray>{""};
        QTest::newRow("an empty folder can be entered")
            << QStringList{"down:empty"} << QList<QByteArray>{"", "empty"};
        QTest::newRow("home empties the stack") << QStringList{"down:a", "home"} << QList<QByteArray>{};
        QTest::newRow("nothing to navigate after home")
            << QStringList{"home", "up", "to:0"} << QList<QByteArray>{};
    }

    void navigation() {
        QFETCH(QStringList, operations);
        QFETCH(QList<QByteArray>, stack);
        Session session;
        QVERIFY(session.scan());
        // Taken before the operations run, because "home" lets go of the scan root. Rows that keep
        // a stack must still have this very tree, as navigation never replaces it.
        const FileNodePtr root = session.state.scanRoot();
        for (const QString& operation : operations) {
            session.apply(operation);
            verifyInvariant(session.state);
        }
        QCOMPARE(session.stackPaths(), stack);
        // Going home does more than empty the stack: the state's scan root and the coordinator's
        // result go as well.
        if (stack.isEmpty()) {
            QVERIFY(!session.state.scanRoot());
            QVERIFY(!session.state.coordinator().scanResult());
        } else {
            QCOMPARE(session.state.scanRoot(), root);
        }
    }

    // Navigation that takes effect clears both hover and selection, and a call that is ignored
    // touches neither. Going to the entry that is already current counts as taking effect,
    // although the stack stays the same. Home is the exception, as it clears only the hover.
    void hoverAndSelection_data() {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("hoverCleared");
        QTest::addColumn<bool>("selectionCleared");

        QTest::newRow("drill into a folder") << QStringList{} << "down:a" << true << true;
        QTest::newRow("drill into a file") << QStringList{} << "down:f" << false << false;
        QTest::newRow("up") << QStringList{"down:a"} << "up" << true << true;
        QTest::newRow("up at the root") << QStringList{} << "up" << false << false;
        QTest::newRow("to the current entry") << QStringList{} << "to:0" << true << true;
        QTest::newRow("to beyond the stack") << QStringList{} << "to:1" << false << false;
        QTest::newRow("home keeps the selection") << QStringList{} << "home" << true << false;
    }

    void hoverAndSelection() {
        QFETCH(QStringList, before);
        QFETCH(QString, operation);
        QFETCH(bool, hoverCleared);
        QFETCH(bool, selectionCleared);
        Session session;
        QVERIFY(session.scan());
        // These steps have to come before hover and selection are set, since a drill-down would
        // clear both again.
        for (const QString& step : before)
            session.apply(step);
        session.apply("hover:a/x");
        session.apply("select:b/z");
        // Looked up before the operation, as "home" takes away the scan root and node() would then
        // give null. The selection must be compared with the node it had.
        const FileNodePtr hovered = session.node("a/x");
        const FileNodePtr selected = session.node("b/z");
        QSignalSpy hoverSpy(&session.state, &AppState::hoveredNodeChanged);
        QSignalSpy selectionSpy(&session.state, &AppState::selectedNodeChanged);

        session.apply(operation);
        QCOMPARE(session.state.hoveredNode(), hoverCleared ? FileNodePtr() : hovered);
        QCOMPARE(session.state.selectedNode(), selectionCleared ? FileNodePtr() : selected);
        // The counts also rule out needless signals: a cleared value is announced once, and one
        // left as it was is not announced at all.
        QCOMPARE(hoverSpy.count(), hoverCleared ? 1 : 0);
        QCOMPARE(selectionSpy.count(), selectionCleared ? 1 : 0);
    }

    // Both panels start out shown. For the sidebar the calls true, false, false therefore hold one
    // change, and for the detail panel false, true hold two. Hover goes from null to the tree,
    // stays there, and returns to null, which makes two as well.
    void settersSignalOnlyRealChanges() {
        FakeTrash trash("/nonexistent");
        AppState state(trash);
        QSignalSpy sidebarSpy(&state, &AppState::showSidebarChanged);
        QSignalSpy detailSpy(&state, &AppState::showDetailPanelChanged);
        QSignalSpy hoverSpy(&state, &AppState::hoveredNodeChanged);
        state.setShowSidebar(true);
        state.setShowSidebar(false);
        state.setShowSidebar(false);
        state.setShowDetailPanel(false);
        state.setShowDetailPanel(true);
        QCOMPARE(sidebarSpy.count(), 1);
        QCOMPARE(sidebarSpy.at(0).at(0).toBool(), false);
        QCOMPARE(detailSpy.count(), 2);
        QVERIFY(!state.showSidebar() && state.showDetailPanel());

        const FileNodePtr tree = buildTree(folderRecord("root", {fileRecord("a", 1)}));
        state.setHoveredNode(tree);
        state.setHoveredNode(tree);
        state.setHoveredNode({});
        QCOMPARE(hoverSpy.count(), 2);
    }

    // A new scan resets navigation; the selection still holds a node of the old tree, the collector
    // keeps its items, and each item keeps what the node showed when it was collected.
    void rescanResetsNavigationOnly() {
        Session session;
        AppState& state = session.state;
        QVERIFY(session.scan());
        const FileNodePtr oldFile = session.node("f");
        session.apply("down:a");
        session.apply("select:f");
        state.addToCollector(oldFile);
        // The file grows from 3 to 4000 bytes on disk after it was collected. The two sizes tell
        // apart what comes from the new tree and what the collector copied from the old one.
        QVERIFY(session.disk.makeFile("f", 4000));

        QSignalSpy durationSpy(&state, &AppState::lastScanDurationChanged);
        state.scan(session.disk.path());
        // Checked before the event loop runs again, so the reset has to happen inside scan()
        // itself and not when the new result arrives.
        QVERIFY(!state.currentRoot() && state.navigationStack().isEmpty() && !state.lastScanDuration());
        QVERIFY(!state.hoveredNode());
        QVERIFY(state.coordinator().isScanning());
        QCOMPARE(state.selectedNode(), oldFile);
        // The lookup still serves the old tree while the scan runs. It is replaced only when the
        // new tree arrives, after which this identifier is unknown, though the file is still on
        // disk.
        QCOMPARE(state.nodeById(oldFile->id()), oldFile);
        QVERIFY(session.waitForTree());

        QCOMPARE(state.navigationStack(), QList<FileNodePtr>{state.coordinator().scanResult()});
        QCOMPARE(state.selectedNode(), oldFile);
        QVERIFY(!state.nodeById(oldFile->id()));
        QCOMPARE(session.node("f")->size(), quint64(4000));
        QCOMPARE(state.collectorItems().size(), 1);
        QCOMPARE(state.collectorItems()[0].size, quint64(3));
        QCOMPARE(state.collectorItems()[0].name, QByteArray("f"));
        QVERIFY(state.lastScanDuration());
        // One signal for clearing the duration when the scan starts and one for the new value at
        // its end. The spy was created after the first scan, so that one isn't counted.
        QCOMPARE(durationSpy.count(), 2);
    }

    void collectingCopiesTheNodeOnce() {
        Session session;
        AppState& state = session.state;
        QVERIFY(session.scan());
        QSignalSpy spy(&state, &AppState::collectorItemsChanged);
        const FileNodePtr folder = session.node("a");
        const FileNodePtr file = session.node("a/x");
        state.addToCollector(folder);
        state.addToCollector(file);
        state.addToCollector(folder);
        state.collectNodeByID(standardText(folder->id()));
        state.addToCollector({});
        // Two of the five calls add something. The file is accepted although its folder is already
        // collected; the folder's second and third time, by node and by identifier, and the null
        // handle change nothing and signal nothing.
        QCOMPARE(spy.count(), 2);
        // Each keeps the scan's root and the object the scan saw at its path.
        const QList<CollectorItem> expected{
            {folder->id(), "a", session.disk.filePath("a"), 35, true, false, session.disk.path(),
             identityOf(session.disk.filePath("a"))},
            {file->id(), "x", session.disk.filePath("a/x"), 10, false, false, session.disk.path(),
             identityOf(session.disk.filePath("a/x"))},
        };
        // The order is that of collecting. The folder's size of 35 is the sum of what lies in it:
        // 10 for x, 20 for y and 5 for sub/deep.
        QCOMPARE(state.collectorItems(), expected);

        // An unknown identifier is ignored without a signal. Removing the folder and the first
        // clear bring the count from 2 to 4; clearing an empty collector adds none.
        state.removeFromCollector(QUuid::createUuid());
        state.removeFromCollector(folder->id());
        QCOMPARE(state.collectorItems(), expected.mid(1));
        state.clearCollector();
        state.clearCollector();
        QVERIFY(state.collectorItems().isEmpty());
        QCOMPARE(spy.count(), 4);
    }

    // Only the 36-character form with hyphens is accepted, in either case, and nothing is trimmed
    // or completed. Each refused row departs from that form in one way, or is well formed but
    // belongs to no node.
    void collectByText_data() {
        QTest::addColumn<QString>("text"); // <ID>: the node's identifier in upper case, <id>: lower case
        QTest::addColumn<bool>("collected");

        QTest::newRow("upper case") << "<ID>" << true;
        QTest::newRow("lower case") << "<id>" << true;
        QTest::newRow("braces") << "{<ID>}" << false;
        QTest::newRow("without hyphens") << "<hex>" << false;
        QTest::newRow("surrounding space") << " <ID>" << false;
        QTest::newRow("trailing newline") << "<ID>\n" << false;
        QTest::newRow("identifier of no node") << "0F3B2C1D-1234-4ABC-8DEF-0123456789AB" << false;
        QTest::newRow("not an identifier") << "Documents" << false;
        QTest::newRow("empty") << "" << false;
        // Nine digits stand before the first hyphen and three after it, so 9+1+3+1+4+1+4+1+12
        // still makes 36 characters. Neither the length nor the number of hyphens gives it away,
        // only the position.
        QTest::newRow("hyphens moved") << "<hyphens-moved>" << false;
        // The first 35 characters of a real identifier with G in the last place: length and
        // hyphens are right, so the digits themselves have to be checked.
        QTest::newRow("a non-hexadecimal digit") << "<ID35>G" << false;
    }

    void collectByText() {
        QFETCH(QString, text);
        QFETCH(bool, collected);
        Session session;
        QVERIFY(session.scan());
        const FileNodePtr node = session.node("b/z");
        const QString upper = standardText(node->id());
        QString hex = upper;
        hex.remove('-');
        // Identifiers are new for each scan, so the rows hold placeholders that are filled in
        // here. replace() minds the case, which keeps <ID> and <id> apart, and <ID35> is not
        // touched by the replacement of <ID>, because the closing bracket is part of the match.
        text.replace("<ID>", upper)
            .replace("<id>", upper.toLower())
            .replace("<hex>", hex)
            .replace("<ID35>", upper.left(35))
            .replace("<hyphens-moved>", hex.left(9) + '-' + hex.mid(9, 3) + '-' + hex.mid(12, 4) + '-' +
                                            hex.mid(16, 4) + '-' + hex.mid(20));
        // A misspelled placeholder would stay in the text and be refused like any other nonsense,
        // so a row that expects a refusal would pass without testing its case.
        QCOMPARE(text.contains('<'), false);

        session.state.collectNodeByID(text);
        QCOMPARE(session.state.collectorItems().size(), collected ? 1 : 0);
        if (collected)
            QCOMPARE(session.state.collectorItems()[0].id, node->id());
    }

    // A rescan is due only when something was moved and there is a scan root to scan. Items that
    // were moved leave the collector; those that failed stay.
    void deletion_data() {
        QTest::addColumn<QList<QByteArray>>("collect");
        QTest::addColumn<QList<QByteArray>>("goneBefore"); // removed from disk after collecting
        QTest::addColumn<QList<QByteArray>>("refused");
        QTest::addColumn<bool>("goHomeFirst");
        QTest::addColumn<QList<QByteArray>>("asked"); // what the trash is asked to move, in order
        QTest::addColumn<QList<QByteArray>>("kept");  // what stays collected, with a reason
        QTest::addColumn<bool>("rescan");

        using List = QList<QByteArray>;
        // The state doesn't check for the file beforehand: b/z is gone, the trash is asked all the
        // same, and its error becomes the reason. As a/x did move, the rescan takes place.
        QTest::newRow("one of two no longer exists") << List{"a/x", "b/z"} << List{"b/z"} << List{} << false
                                                     << List{"a/x", "b/z"} << List{"b/z"} << true;
        // Once the folder has moved, the file has gone with it. The trash isn't asked for it
        // again, which would only fail, and the item leaves the collector too.
        QTest::newRow("a folder and a file inside it")
            << List{"a", "a/x"} << List{} << List{} << false << List{"a"} << List{} << true;
        // In this order both are asked for, since the file is moved before its folder's turn
        // comes. Collection order is kept and not rearranged to put folders first.
        QTest::newRow("a file inside a folder and the folder")
            << List{"a/x", "a"} << List{} << List{} << false << List{"a/x", "a"} << List{} << true;
        // The path of a/sub2/f begins with the characters of a/sub but doesn't lie inside it.
        // Whatever decides that an item went with its folder has to compare up to the slash, or
        // this file would be dropped without having been moved.
        QTest::newRow("a folder and a file of a folder named like it")
            << List{"a/sub", "a/sub2/f"} << List{} << List{} << false << List{"a/sub", "a/sub2/f"} << List{}
            << true;
        QTest::newRow("the only item fails")
            << List{"f"} << List{} << List{"f"} << false << List{"f"} << List{"f"} << false;
        // Two different failures in one batch, a refusal and a missing file. The second and third
        // items are still asked for after the first has failed.
        QTest::newRow("every item fails")
            << List{"f", "a/sub", "b/z"} << List{"b/z"} << List{"f", "a/sub"} << false
            << List{"f", "a/sub", "b/z"} << List{"f", "a/sub", "b/z"} << false;
        // The collector outlives going home, and its items can still be moved. With no scan root
        // left there is nothing to scan again.
        QTest::newRow("moved without a scan root")
            << List{"f"} << List{} << List{} << true << List{"f"} << List{} << false;
    }

    void deletion() {
        QFETCH(QList<QByteArray>, collect);
        QFETCH(QList<QByteArray>, goneBefore);
        QFETCH(QList<QByteArray>, refused);
        QFETCH(bool, goHomeFirst);
        QFETCH(QList<QByteArray>, asked);
        QFETCH(QList<QByteArray>, kept);
        QFETCH(bool, rescan);
        Session session;
        // Has to be on disk before the scan, or the row that collects it would find no node.
        QVERIFY(session.disk.makeFile("a/sub2/f", 4));
        AppState& state = session.state;
        QVERIFY(session.scan());
        const FileNodePtr oldRoot = state.scanRoot();
        // Leaves two entries on the stack, so the check for a single entry after the rescan shows
        // a real return to the top.
        session.apply("down:a");
        for (const QByteArray& relative : collect)
            state.addToCollector(session.node(relative));
        // A copy from before the moves, against which the items that stay are compared: the
        // failure adds a reason but leaves the recorded size alone.
        const QList<CollectorItem> collected = state.collectorItems();
        for (const QByteArray& relative : goneBefore)
            QVERIFY(ScratchDir::removeTree(session.disk.filePath(relative)));
        for (const QByteArray& relative : refused)
            session.trash.refused.insert(session.disk.filePath(relative));
        if (goHomeFirst)
            state.goHome();
        QSignalSpy itemsSpy(&state, &AppState::collectorItemsChanged);

        state.deleteCollectorItems();

        QVERIFY(movesEnded(state));
        QList<QByteArray> askedPaths;
        for (const QByteArray& relative : asked)
            askedPaths << session.disk.filePath(relative);
        QCOMPARE(session.trash.calls, askedPaths);
        // What stays is what could not be moved, in collection order, each with the trash's reason.
        QList<QByteArray> keptPaths;
        for (const CollectorItem& item : state.collectorItems()) {
            keptPaths << item.path;
            // Cuts the scratch folder and the slash off to get back the relative form used in the
            // table. A path that was refused carries the fake trash's text with the full path; an
            // item that stays for another reason was missing from disk and has the system's text
            // for ENOENT.
            const QString reason = refused.contains(item.path.mid(session.disk.path().size() + 1))
                                       ? "Refused: " + QFile::decodeName(item.path)
                                       : QString::fromLocal8Bit(std::strerror(ENOENT));
            QCOMPARE(item.trashError, std::optional(reason));
            const auto original = std::find_if(collected.cbegin(), collected.cend(),
                                               [&](const CollectorItem& c) { return c.id == item.id; });
            QVERIFY(original != collected.cend());
            QCOMPARE(item.size, original->size);
        }
        QList<QByteArray> expectedKept;
        for (const QByteArray& relative : kept)
            expectedKept << session.disk.filePath(relative);
        QCOMPARE(keptPaths, expectedKept);
        // The whole batch makes one signal, however many items moved or failed. It comes also when
        // every item fails, as each one then gains its reason.
        QCOMPARE(itemsSpy.count(), 1);
        // Read as soon as the moves are over, with no further wait, so a rescan must have been
        // started by then.
        QCOMPARE(state.coordinator().isScanning(), rescan);
        if (!rescan) {
            QCOMPARE(state.scanRoot(), goHomeFirst ? FileNodePtr() : oldRoot);
            return;
        }
        // The rescan of the scan root returns the user to its top, without what was moved.
        QVERIFY(!state.currentRoot());
        QVERIFY(session.waitForTree());
        QVERIFY(state.scanRoot() != oldRoot);
        QCOMPARE(state.scanRoot()->path(), oldRoot->path());
        QCOMPARE(state.navigationStack().size(), 1);
        // This holds for the kept item as well: in the one row that both keeps something and
        // rescans, b/z was removed from disk beforehand.
        for (const QByteArray& relative : collect)
            QVERIFY2(!session.node(relative), relative);
    }

    // An item that could not be moved goes at the next attempt that succeeds.
    void failedItemMovesLater() {
        Session session;
        AppState& state = session.state;
        QVERIFY(session.scan());
        state.addToCollector(session.node("f"));
        session.trash.refused.insert(session.disk.filePath("f"));
        state.deleteCollectorItems();
        QVERIFY(movesEnded(state));
        QCOMPARE(state.collectorItems().size(), 1);
        QVERIFY(state.collectorItems()[0].trashError);
        QVERIFY(!state.coordinator().isScanning());

        session.trash.refused.clear();
        // The reason left by the first attempt does not bar the item from a second one. This time
        // something moves, so the rescan that was missing before takes place.
        state.deleteCollectorItems();
        QVERIFY(movesEnded(state));
        QVERIFY(state.collectorItems().isEmpty());
        QVERIFY(!exists(session.disk.filePath("f")));
        QVERIFY(state.coordinator().isScanning());
        QVERIFY(session.waitForTree());
    }

    // The rescan after a partial move gives the item that stayed a new node: collecting that node
    // adds nothing, since it is the same file.
    void keptItemIsNotCollectedAgain() {
        Session session;
        AppState& state = session.state;
        QVERIFY(session.scan());
        // Two items are needed: f is refused and stays, while b/z moves and so brings about the
        // rescan that gives f its new node.
        state.addToCollector(session.node("f"));
        state.addToCollector(session.node("b/z"));
        session.trash.refused.insert(session.disk.filePath("f"));
        state.deleteCollectorItems();
        QVERIFY(movesEnded(state));
        QVERIFY(session.waitForTree());
        QCOMPARE(state.collectorItems().size(), 1);
        const FileNodePtr again = session.node("f");
        // The identifiers differ, so a comparison of identifiers alone would take f for something
        // new and collect it twice.
        QVERIFY(again->id() != state.collectorItems()[0].id);
        state.addToCollector(again);
        QCOMPARE(state.collectorItems().size(), 1);
        QVERIFY(state.collectorItems()[0].trashError);
    }

    // A trash that does not answer holds up neither the state nor the window: the call returns at once,
    // a second one meanwhile does nothing, and what is collected meanwhile stays when the moves end.
    void movesRunBesideTheMainThread() {
        Session session;
        AppState& state = session.state;
        QVERIFY(session.scan());
        state.addToCollector(session.node("f"));
        // Has to come before the deletion, so that the move can't finish before the checks in
        // between have run.
        session.trash.hold();
        // A failed check returns from the test early. The guard then lets the held move go on, and
        // as it is declared after the session it does so before the state and the trash are
        // destroyed.
        auto release = qScopeGuard([&] { session.trash.release(); });
        state.deleteCollectorItems();
        QVERIFY(state.isTrashing());
        state.deleteCollectorItems();
        state.addToCollector(session.node("b/z"));
        QCOMPARE(state.collectorItems().size(), 2);
        QVERIFY(exists(session.disk.filePath("f")));
        // From here the release is done by hand, and without the dismissal the guard would do it a
        // second time at the end.
        release.dismiss();
        session.trash.release();

        QVERIFY(movesEnded(state));
        // A single call proves that the second deletion was dropped and not queued, and that b/z,
        // collected while the move was held, was not added to the batch under way.
        QCOMPARE(session.trash.calls, QList<QByteArray>{session.disk.filePath("f")});
        QCOMPARE(state.collectorItems().size(), 1);
        QCOMPARE(state.collectorItems()[0].path, session.disk.filePath("b/z"));
        // No reason, as b/z was never tried. It stays because it came later, not because it
        // failed.
        QVERIFY(!state.collectorItems()[0].trashError);
        QVERIFY(state.coordinator().isScanning());
        QVERIFY(session.waitForTree());
    }

    // With an empty collector no move begins, so movesEnded() returns at once. The trash isn't
    // asked, no change is signalled and no rescan starts.
    void deletingNothingDoesNothing() {
        Session session;
        QVERIFY(session.scan());
        QSignalSpy itemsSpy(&session.state, &AppState::collectorItemsChanged);
        session.state.deleteCollectorItems();
        QVERIFY(movesEnded(session.state));
        QVERIFY(session.trash.calls.isEmpty());
        QCOMPARE(itemsSpy.count(), 0);
        QVERIFY(!session.state.coordinator().isScanning());
    }

    // "N other files" stands for many files and names none: a real file that happens to bear the
    // consolidated node's path must stay where it is.
    void consolidatedItemIsNeverTrashed() {
        Session session;
        AppState& state = session.state;
        for (int i = 0; i < 51; ++i)
            QVERIFY(session.disk.makeFile("many/file-" + QByteArray::number(i), 1 + i));
        // The largest file in the folder: the others have 1 to 51 bytes. The later part of the
        // test needs it to have a node of its own beside the one that stands for many files.
        QVERIFY(session.disk.makeFile("many/__consolidated__", 100));
        QVERIFY(session.scan());

        const FileNodePtr many = session.node("many");
        const auto children = many->children();
        const auto consolidated = std::find_if(children.begin(), children.end(),
                                               [](const FileNode* child) { return child->isConsolidated(); });
        QVERIFY(consolidated != children.end());
        const QByteArray realFile = session.disk.filePath("many/__consolidated__");
        // The collision the test is about: the path made up for the consolidated node is that of a
        // file on disk, so handing it to the trash would move the wrong thing.
        QCOMPARE((*consolidated)->path(), realFile);

        state.collectNodeByID(standardText((*consolidated)->id()));
        QCOMPARE(state.collectorItems().size(), 1);
        QVERIFY(state.collectorItems()[0].isConsolidated);
        state.deleteCollectorItems();
        QVERIFY(movesEnded(state));
        QVERIFY(session.trash.calls.isEmpty());
        QVERIFY(exists(realFile));
        QCOMPARE(state.collectorItems().size(), 1);
        // value_or turns a missing reason into an empty one, so one check covers both: the item
        // has to carry a text that can be shown.
        QVERIFY(!state.collectorItems()[0].trashError.value_or(QString()).isEmpty());
        QVERIFY(!state.coordinator().isScanning());

        // The real file of that path is another item, collected once like any other.
        const FileNodePtr real = session.node("many/__consolidated__");
        // Two nodes now share one path, so the path alone can't decide whether something is
        // already collected. The real file must be accepted next to the consolidated item.
        QVERIFY(real && !real->isConsolidated());
        state.addToCollector(real);
        state.addToCollector(real);
        // Collecting the consolidated node again adds nothing either: each of the two is there
        // once.
        state.collectNodeByID(standardText((*consolidated)->id()));
        QCOMPARE(state.collectorItems().size(), 2);
        QCOMPARE(state.collectorItems()[1].id, real->id());

        // Next to real items it stays, and the real ones go.
        state.addToCollector(session.node("f"));
        state.deleteCollectorItems();
        QVERIFY(movesEnded(state));
        // The consolidated item was collected first and is passed over without stopping the batch;
        // the real items follow in the order they were collected.
        QCOMPARE(session.trash.calls, (QList<QByteArray>{realFile, session.disk.filePath("f")}));
        QCOMPARE(state.collectorItems().size(), 1);
        QVERIFY(state.collectorItems()[0].isConsolidated);
        QVERIFY(state.coordinator().isScanning());
        QVERIFY(session.waitForTree());
    }

    void lookupFromAnyTree() {
        FakeTrash trash("/nonexistent");
        AppState state(trash);
        const FileNodePtr tree = buildTree(folderRecord(
            "root", {folderRecord("d", {fileRecord("x", 1), consolidatedRecord(3, 9)}), fileRecord("y", 2)}));
        // Each node found as itself, from the whole tree and from a folder of it.
        const auto findsEach = [&](const FileNode* from) {
            // Walks the tree with a list of pending nodes instead of recursion. It compares
            // addresses, so a copy with the same identifier would not pass.
            std::vector<const FileNode*> pending{from};
            while (!pending.empty()) {
                const FileNode* node = pending.back();
                pending.pop_back();
                if (state.nodeById(node->id()).get() != node)
                    return false;
                pending.insert(pending.end(), node->children().begin(), node->children().end());
            }
            return true;
        };
        state.rebuildNodeLookup(tree);
        // The root, d, x, the consolidated node and y make 5, so consolidated nodes can be looked
        // up as well. From d alone there are 3.
        QCOMPARE(state.nodeLookupSize(), 5);
        QVERIFY(findsEach(tree.get()));
        FileNode* folder = tree->children()[0];
        state.rebuildNodeLookup(folder->shared());
        QCOMPARE(state.nodeLookupSize(), 3);
        QVERIFY(findsEach(folder));
        // A rebuild replaces the earlier contents and does not add to them: the nodes outside the
        // folder, its parent and its sibling y, can no longer be found.
        QVERIFY(!state.nodeById(tree->id()));
        QVERIFY(!state.nodeById(tree->children()[1]->id()));
        state.rebuildNodeLookup({});
        QCOMPARE(state.nodeLookupSize(), 0);
    }

    // The lookup keeps its tree alive: a node found by identifier is usable after every other
    // handle on the tree has gone.
    void lookupKeepsItsTreeAlive() {
        FakeTrash trash("/nonexistent");
        AppState state(trash);
        QUuid id;
        {
            // The inner block ends the life of this handle, after which the state's lookup is what
            // still holds the tree.
            const FileNodePtr tree = buildTree(folderRecord("root", {fileRecord("kept", 7)}));
            id = tree->children()[0]->id();
            state.rebuildNodeLookup(tree);
        }
        const FileNodePtr node = state.nodeById(id);
        QVERIFY(node);
        QCOMPARE(node->name(), QByteArray("kept"));
        QCOMPARE(node->size(), quint64(7));
    }
};

// Supplies a main() with an application object but no GUI, which is enough for the event loop that
// the waits depend on. The include after it brings in the generated meta-object code, needed here
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(tst_AppState)
#include "tst_AppState.moc"
