/*
 * Runs a content window on fakes through the life of an ncdu export file: opened, read again,
 * refused when damaged, and written from a live scan. Each test builds its own Window, whose
 * scratch folder holds the files and whose chooser hands back a prepared path in place of a
 * dialog. Requests go in through the view or the app state, and results are read from both: the
 * screen with its labels, and the current root. Reading, scanning and exporting finish later, so
 * the tests poll or wait for a signal before they look at a result.
 */
#include "ContentWindow.h"
#include "Fixtures.h"
#include "ScratchDir.h"
#include "app/ContentView.h"
#include "app/HeaderRow.h"
#include "app/ScanExportRun.h"
#include "model/FileNode.h"
#include "model/FileTree.h"
#include "panels/CollectorView.h"
#include "scan/ScanCoordinator.h"
#include "state/AppState.h"
#include "treemapview/TreemapContextMenu.h"

#include "ExportSupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

using namespace orvane;
using Screen = ContentView::Screen;

namespace {

// An upper bound in milliseconds: the waits end as soon as their condition holds, so the full
// minute is spent only when a test fails.
constexpr int ScanTimeoutMs = 60'000;

// The entries are pasted in as raw JSON after the root folder's own record, so they must form a
// comma-separated list with no comma at either end.
QByteArray exportOf(const QByteArray& entries) {
    return "[1,2,{\"progname\":\"ncdu\",\"progver\":\"1.18\",\"timestamp\":1700000000},"
           "[{\"name\":\"/srv/data\"}," +
           entries + "]]";
}

// A nested array is a folder whose first element is its own record. The sizes add up to 3000 + 100
// = 3100 for the root.
const QByteArray Small =
    exportOf("{\"name\":\"a.bin\",\"asize\":3000},[{\"name\":\"docs\"},{\"name\":\"b\",\"asize\":100}]");

// The window with its fakes, and a scratch folder for export files.
struct Window : test::ContentWindow {
    test::ScratchDir scratch;

    // Returns the path as bytes, not as a QString, so that a name that is not valid UTF-8 stays
    // intact.
    QByteArray exportFile(const QByteArray& content, const QByteArray& name = "scan.json") {
        const QByteArray path = scratch.filePath(name);
        test::Fixtures::writeFile(path, content);
        return path;
    }
};

// Lists the disabled items too, marked with " (off)", so one comparison checks the texts, their
// order and their state. Separators are left out.
QStringList enabledItems(const QMenu& menu) {
    QStringList items;
    for (const QAction* action : menu.actions()) {
        if (!action->isSeparator())
            items << action->text() + (action->isEnabled() ? "" : " (off)");
    }
    return items;
}

} // namespace

class tst_ScanFiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // "Open Scan File..." reads the chosen file as a scan: the progress screen, then the treemap of
    // its tree, which says where it came from and offers nothing that acts on the files.
    void opensAChosenFile() {
        Window window;
        window.chooser.fileAnswer = window.exportFile(Small);
        // The spy has to be connected before the file is chosen, or the first change of screen
        // would go unrecorded.
        QSignalSpy screens(&window.view, &ContentView::screenChanged);
        window.view.chooseScanFile();
        QTRY_COMPARE_WITH_TIMEOUT(window.view.screen(), Screen::Treemap, ScanTimeoutMs);
        // By now the treemap is up, so only the recorded signal can still tell that the progress
        // screen came first.
        QCOMPARE(screens.first().at(0).value<Screen>(), Screen::Progress);
        const FileNodePtr root = window.state.currentRoot();
        QCOMPARE(root->path(), QByteArray("/srv/data"));
        // 3000 for a.bin plus 100 for docs/b: neither folder record has a size of its own to add.
        QCOMPARE(root->size(), quint64(3100));

        const auto* origin = window.shown<QLabel>("exportOrigin");
        QVERIFY(origin && !origin->isHidden());
        // Only the start is compared: file name, program and version come from the test's own
        // data, while the text after them is left open.
        QVERIFY2(origin->text().startsWith(QStringLiteral("From scan.json, ncdu 1.18, ")),
                 qPrintable(origin->text()));
        QVERIFY(!window.view.screenWidget()->findChild<CollectorView*>());
        const auto* note = window.shown<QLabel>("readOnlyNote");
        QVERIFY(note && note->text().contains(QStringLiteral("another machine")));
        QVERIFY(!window.view.canExportScan());

        // Copy Path stays; collecting and showing in the file manager are off.
        TreemapContextMenu menu(root->children().front()->shared(), nullptr);
        QCOMPARE(enabledItems(menu),
                 QStringList({"Collect for Deletion (off)", "Copy Path", "Show in File Manager (off)"}));
        // Calls the state directly, past the disabled menu item, to check that the state itself
        // refuses the node.
        window.state.addToCollector(root->children().front()->shared());
        QVERIFY(window.state.collectorItems().isEmpty());
        window.state.setSelectedNode(root->children().front()->shared());
        QAbstractButton* reveal = nullptr;
        // The button is found by its text, so a change of that wording has to be made here as
        // well.
        for (QAbstractButton* button : window.view.screenWidget()->findChildren<QAbstractButton*>()) {
            if (button->text() == QStringLiteral("Show in File Manager"))
                reveal = button;
        }
        QVERIFY(reveal);
        // Polls, as the button may appear some time after the selection. isHidden() asks about the
        // button's own flag, whether or not the window is on screen.
        QTRY_VERIFY(!reveal->isHidden());
        QVERIFY(!reveal->isEnabled());
        QCOMPARE(reveal->toolTip(), ExportOrigin::readOnlyReason());
    }

    // The progress screen says what is going on: "Reading..." while a file is read, "Scanning..."
    // during a scan, also when one replaces the other on the same screen.
    void progressSaysAFileIsRead() {
        Window window;
        QVERIFY(window.scratch.makeFile("folder/file.bin", 10));
        const QByteArray file = window.exportFile(Small);
        // Looks the label up anew on each call, because the screen's widgets may have changed. A
        // missing label gives an empty string, which fails the comparison instead of crashing.
        const auto title = [&window] {
            const auto* label = window.shown<QLabel>("title");
            return label ? label->text() : QString();
        };
        window.state.openScanFile(file);
        // No waiting here: the screen must have changed by the time openScanFile() returns. The
        // title checks below rely on the same.
        QCOMPARE(window.view.screen(), Screen::Progress);
        QCOMPARE(title(), QStringLiteral("Reading..."));
        window.state.scan(window.scratch.filePath("folder"));
        QCOMPARE(title(), QStringLiteral("Scanning..."));
        window.state.openScanFile(file);
        QCOMPARE(title(), QStringLiteral("Reading..."));
        QTRY_COMPARE_WITH_TIMEOUT(window.view.screen(), Screen::Treemap, ScanTimeoutMs);
    }

    // "Rescan" reads the file again: what changed in it shows.
    void rescanReadsTheFileAgain() {
        Window window;
        const QByteArray file = window.exportFile(Small);
        window.state.openScanFile(file);
        QTRY_COMPARE_WITH_TIMEOUT(window.view.screen(), Screen::Treemap, ScanTimeoutMs);
        // Same path, other content: the total goes from 3100 to 77, which tells the new tree from
        // the old one.
        QVERIFY(test::Fixtures::writeFile(file, exportOf("{\"name\":\"new.bin\",\"asize\":77}")));
        window.state.rescan();
        // The treemap was already showing before the rescan, so the screen is no sign that it is
        // done; the new size is. The null check covers polls made while there is no root.
        QTRY_VERIFY_WITH_TIMEOUT(window.state.currentRoot() && window.state.currentRoot()->size() == 77,
                                 ScanTimeoutMs);
        QCOMPARE(window.state.currentRoot()->children().front()->name(), QByteArray("new.bin"));
    }

    // A file that cannot be read ends on the start screen, which says why.
    void aDamagedFileSaysWhy() {
        Window window;
        // The first 40 bytes end right after the "1.18" of the header, so the file breaks off
        // before its tree has even begun.
        const QByteArray file = window.exportFile(Small.first(40));
        window.state.openScanFile(file);
        QTRY_COMPARE_WITH_TIMEOUT(window.state.openFailure().isEmpty(), false, ScanTimeoutMs);
        QTRY_COMPARE(window.view.screen(), Screen::Start);
        // Waits until the label exists, since the next line uses it without a null check.
        QTRY_VERIFY(window.view.screenWidget()->findChild<QLabel*>(QStringLiteral("openFailure")));
        const QString text = window.shown<QLabel>("openFailure")->text();
        QVERIFY2(text.startsWith(QStringLiteral("Could not open ") + QString::fromLocal8Bit(file) + ": "),
                 qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("ends before its tree does")), qPrintable(text));
        // The next scan clears it.
        window.state.scan(window.scratch.path());
        // Checked without waiting: the call to scan() itself must clear the message, not the
        // scan's end.
        QVERIFY(window.state.openFailure().isEmpty());
    }

    // A file dropped on the start screen is opened.
    void aDroppedFileOpens() {
        Window window;
        // The byte e9 followed by a dot is not valid UTF-8, so this path survives only if it is
        // handled as bytes all the way.
        const QByteArray file = window.exportFile(Small, "dropped caf\xe9.json");
        QTRY_COMPARE(window.view.screen(), Screen::Start);
        QTRY_VERIFY(window.view.screenWidget());
        QMimeData data;
        // Percent-encoding turns the odd byte into %E9 and leaves the slashes alone, so the URL is
        // plain ASCII and still names the exact file.
        data.setUrls({QUrl(QStringLiteral("file://") + QString::fromLatin1(file.toPercentEncoding("/")))});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window.view.screenWidget(), &enter);
        // Qt delivers a drop only to a widget that accepted the drag before it. The events are
        // sent by hand here, so that condition is checked explicitly.
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window.view.screenWidget(), &drop);
        QTRY_COMPARE_WITH_TIMEOUT(window.view.screen(), Screen::Treemap, ScanTimeoutMs);
        // Compares bytes, which would differ if the path had been through a lossy text conversion
        // on its way.
        QCOMPARE(window.state.exportOrigin()->filePath, file);
    }

    // "Export Scan..." writes the export of the shown scan's folder, which opens to the same tree.
    void exportsTheShownScan() {
        Window window;
        QVERIFY(window.scratch.makeFile("folder/one.bin", 0) &&
                window.scratch.makeFile("folder/sub/two.bin", 0));
        // Gives one.bin 5000 bytes of content, so the compared trees hold more than empty files.
        QVERIFY(test::Fixtures::writeFile(window.scratch.filePath("folder/one.bin"), QByteArray(5000, 'x')));
        window.state.scan(window.scratch.filePath("folder"));
        QTRY_COMPARE_WITH_TIMEOUT(window.view.screen(), Screen::Treemap, ScanTimeoutMs);
        QVERIFY(window.view.canExportScan());
        const QByteArray file = window.scratch.filePath("out.json");
        // The answer must be in place before exportScan() asks for it. It differs from the
        // suggested name checked below, and the export is read back from the chosen path.
        window.chooser.fileAnswer = file;
        QSignalSpy finished(&window.view.exportRun(), &ScanExportRun::finished);
        window.view.exportScan();
        QCOMPARE(window.chooser.suggested, QStringLiteral("folder.ncdu.json"));
        // wait() counts only signals that arrive while it runs, so the export has to finish after
        // exportScan() has returned.
        QVERIFY(finished.wait(ScanTimeoutMs));
        // The signal alone only says that the run is over; the result it carries tells whether the
        // export is complete.
        QVERIFY(finished.first().at(0).value<FolderExporter::Result>().isComplete);
        test::TreeOutcome read;
        test::readExport(file, read);
        QCOMPARE(test::describeTree(read.tree), test::describeTree(window.state.currentRoot()));
    }
};

QTEST_MAIN(tst_ScanFiles)
#include "tst_ScanFiles.moc"
