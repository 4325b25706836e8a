/*
 * Checks what the window says when a scan could not read a folder, and what comes of the offer to
 * scan as administrator. No real folder is walked: streamOf() writes a tree as the helper's bytes,
 * and walkOf() turns them into a scan by reading them back through ScanStreamReader. Apart from
 * the test where everything was read, each starts with Window::scanRestricted(), which waits for
 * the notice. Three of them then prepare the fake privileged scan, click the notice's button and
 * wait for a new tree, a refusal or an error.
 */
#include "ContentWindow.h"
#include "TestTree.h"
#include "app/ContentView.h"
#include "app/RestrictedNotice.h"
#include "model/FileNode.h"
#include "model/FileTree.h"
#include "scan/ScanContinuation.h"
#include "scan/ScanCoordinator.h"
#include "scan/ScanEvent.h"
#include "scan/ScanStreamReader.h"
#include "scan/ScanStreamWriter.h"
#include "state/AppState.h"
#include "style/Icons.h"
#include "style/PlainButton.h"
#include "style/Theme.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTest>

using namespace orvane;
using Screen = ContentView::Screen;

namespace {

constexpr int TimeoutMs = 30'000;

// The helper's stream of a finished scan of `root` at `rootPath`.
QByteArray streamOf(const TransferNode& root, const QByteArray& rootPath = "/t") {
    const FileNodePtr written = root.write(rootPath);
    QByteArray stream;
    // The comma operator appends the bytes first and then makes true the callback's result.
    ScanStreamWriter writer([&](QByteArrayView bytes) { return stream.append(bytes), true; });
    writer.writeHeader();
    writer.write(ScanEvent{ScanEvent::Progress{200, "/t/locked/secret"}});
    // The event with the finished tree goes last, after the header and a progress event, so
    // cutting bytes off the end of the stream damages this one.
    writer.write(ScanEvent{ScanEvent::Completed{written, rootPath, 0.5, 3, {}}});
    return stream;
}

// The folder that could not be read is marked and has no children, so this tree comes to 300
// bytes.
TransferNode restrictedTree() {
    TransferNode locked = test::folderRecord("locked");
    locked.isRestricted = true;
    return test::folderRecord("t", {test::fileRecord("open.bin", 300), std::move(locked)});
}

// The same tree with the folder's content: 300 + 5000 = 5300 bytes, by which the administrator
// test recognises it.
TransferNode fullTree() {
    return test::folderRecord("t", {test::fileRecord("open.bin", 300),
                                    test::folderRecord("locked", {test::fileRecord("secret", 5000)})});
}

// A walk that reads `root`'s stream as the window reads the helper's.
ScanCoordinator::Walk walkOf(const TransferNode& root, const QByteArray& rootPath = "/t") {
    // The stream is written now and kept inside the walk as a copy, so the walk can run later,
    // when the tree passed in is gone.
    return
        [stream = streamOf(root, rootPath)](const QByteArray&, const QLocale& locale, ScanContinuation& out) {
            // The whole stream goes in at once. end() then says that no more bytes will come, and
            // finish() follows when the reader has nothing further to send.
            ScanStreamReader reader(locale, [&](ScanEvent&& event) { out.send(std::move(event)); });
            reader.feed(stream);
            reader.end();
            out.finish();
        };
}

// Looks its widgets up on every call instead of keeping pointers, since a new scan can take the
// notice away; notice() is null while there is none.
struct Window : test::ContentWindow {
    RestrictedNotice* notice() const { return view.findChild<RestrictedNotice*>(); }
    QLabel* refusal() const { return view.findChild<QLabel*>(QStringLiteral("refusal")); }
    // Starts from a scan of `rootPath` that could not read "locked".
    bool scanRestricted(const QByteArray& rootPath = "/t") {
        state.scanThrough(rootPath, walkOf(restrictedTree(), rootPath));
        // Waits for the screen and the notice together, and returns false on a timeout. Callers
        // wrap the call in QVERIFY, so that a failure ends the test itself and not just this
        // helper.
        return QTest::qWaitFor(
            [&] { return view.screen() == Screen::Treemap && notice() && notice()->isVisible(); }, TimeoutMs);
    }
    void keepScreenshot(const QString& name) {
        // Saving a picture does not create folders, so the target folder is made first.
        QDir().mkpath(QStringLiteral(ORVANE_ARTIFACT_DIR));
        view.grab().save(QStringLiteral(ORVANE_ARTIFACT_DIR "/") + name);
    }
};

} // namespace

class tst_RestrictedNotice : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        Theme::applyDarkAppearance(*qApp);
        Icons::installTheme();
    }
    void noticeSaysWhatIsMissing_data();
    void noticeSaysWhatIsMissing();
    void noNoticeWhenEverythingWasRead();
    void detailPanelSaysFolderWasNotRead();
    void administratorScanReplacesTree();
    void refusalIsOneLineAndChangesNothing_data();
    void refusalIsOneLineAndChangesNothing();
    void brokenStreamEndsWithError();
};

void tst_RestrictedNotice::noticeSaysWhatIsMissing_data() {
    QTest::addColumn<bool>("isVolume");
    QTest::addColumn<QString>("text");
    QTest::newRow("a folder") << false << "1 folder could not be read.";
    QTest::newRow("a volume") << true << "1 folder could not be read. Its contents are not in the picture.";
}

void tst_RestrictedNotice::noticeSaysWhatIsMissing() {
    QFETCH(bool, isVolume);
    QFETCH(QString, text);
    Window window;
    // The root file system is a whole volume; /t is no mount point.
    QVERIFY(window.scanRestricted(isVolume ? "/" : "/t"));
    QCOMPARE(window.notice()->text(), text);
    QCOMPARE(window.notice()->button()->text(), QStringLiteral("Scan as Administrator"));
    QVERIFY(window.notice()->button()->isVisible());
    if (isVolume)
        window.keepScreenshot(QStringLiteral("restricted-notice.png"));
    // Asks for the text directly, because the scans here have only one unread folder: this covers
    // the plural and the grouping of digits.
    QCOMPARE(RestrictedNotice::noticeText(1234, true),
             QStringLiteral("1,234 folders could not be read. Their contents are not in the picture."));
}

void tst_RestrictedNotice::noNoticeWhenEverythingWasRead() {
    Window window;
    window.state.scanThrough("/t", walkOf(fullTree()));
    QTRY_COMPARE_WITH_TIMEOUT(window.view.screen(), Screen::Treemap, TimeoutMs);
    // With nothing left out, the notice must not exist at all; being hidden would not be enough.
    QVERIFY(!window.notice());
}

void tst_RestrictedNotice::detailPanelSaysFolderWasNotRead() {
    Window window;
    QVERIFY(window.scanRestricted());
    auto* unread = window.view.findChild<QLabel*>(QStringLiteral("unreadNote"));
    QVERIFY(unread);
    for (FileNode* child : window.state.currentRoot()->children()) {
        window.state.setHoveredNode(child->shared());
        // Goes through both children: the note must show for "locked" and be hidden again for
        // "open.bin". It is read without a wait, so the panel has to follow the hover at once.
        QCOMPARE(unread->isVisible(), child->name() == "locked");
    }
}

void tst_RestrictedNotice::administratorScanReplacesTree() {
    Window window;
    QVERIFY(window.scanRestricted());
    // Must be in place before the click, which starts the privileged scan.
    window.services.privilegedScan.stream = streamOf(fullTree());
    QTest::mouseClick(window.notice()->button(), Qt::LeftButton);
    // The size tells the trees apart: 300 before, 5300 after. The root is tested first, as there
    // may be none while the new scan runs.
    QTRY_VERIFY_WITH_TIMEOUT(window.state.currentRoot() && window.state.currentRoot()->size() == 5300,
                             TimeoutMs);
    QCOMPARE(window.services.privilegedScan.folders, QList<QByteArray>{"/t"});
    // One entry: the new tree takes the place of the old one and is not stacked on top of it.
    QCOMPARE(window.state.navigationStack().size(), 1);
    QCOMPARE(window.state.currentRoot()->tree().restrictedCount(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(window.view.screen() == Screen::Treemap && !window.notice(), TimeoutMs);
    window.keepScreenshot(QStringLiteral("administrator-scan-result.png"));
}

// A refusal can come when the helper is launched or when it ends. In the last row both texts are
// empty, so the message has to be made from the exit status.
void tst_RestrictedNotice::refusalIsOneLineAndChangesNothing_data() {
    QTest::addColumn<QString>("launchRefusal");
    QTest::addColumn<QString>("endingRefusal");
    QTest::addColumn<QString>("shown");
    QTest::newRow("no pkexec") << "Needs pkexec, which is not installed" << QString()
                               << "Needs pkexec, which is not installed";
    QTest::newRow("dialog dismissed") << QString() << "Authentication was cancelled"
                                      << "Authentication was cancelled";
    QTest::newRow("not allowed") << QString() << "Not allowed to scan as administrator"
                                 << "Not allowed to scan as administrator";
    QTest::newRow("helper failed at once")
        << QString() << QString() << "The scan helper could not start (status 2)";
}

void tst_RestrictedNotice::refusalIsOneLineAndChangesNothing() {
    QFETCH(QString, launchRefusal);
    QFETCH(QString, endingRefusal);
    QFETCH(QString, shown);
    Window window;
    QVERIFY(window.scanRestricted());
    // Kept for comparison: after a refusal the very same tree must still be on show, not an equal
    // one.
    const FileNodePtr before = window.state.currentRoot();
    window.services.privilegedScan.launchRefusal = launchRefusal;
    window.services.privilegedScan.stream.clear();
    // Without a text the status is 2, the number that the last row expects in its message. With a
    // text the status is 126, and only the text is shown.
    window.services.privilegedScan.ending = {endingRefusal, endingRefusal.isEmpty() ? 2 : 126};
    QTest::mouseClick(window.notice()->button(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(window.refusal()->isVisible(), TimeoutMs);
    QCOMPARE(window.refusal()->text(), shown);
    QVERIFY(!window.refusal()->text().contains('\n'));
    QCOMPARE(window.state.currentRoot(), before);
    // The refused scan has to be over and the button usable again, so that the user can retry.
    QVERIFY(!window.state.coordinator().isScanning());
    QVERIFY(window.notice()->button()->isEnabled());
    if (QTest::currentDataTag() == QByteArrayLiteral("dialog dismissed"))
        window.keepScreenshot(QStringLiteral("administrator-scan-refused.png"));
}

void tst_RestrictedNotice::brokenStreamEndsWithError() {
    Window window;
    QVERIFY(window.scanRestricted());
    // Three bytes short, so the last event, the one that carries the tree, is incomplete.
    window.services.privilegedScan.stream = streamOf(fullTree()).chopped(3);
    QTest::mouseClick(window.notice()->button(), Qt::LeftButton);
    // Waits for both conditions, since the error may be recorded before the scan counts as ended.
    QTRY_VERIFY_WITH_TIMEOUT(!window.state.coordinator().errors().isEmpty() &&
                                 !window.state.coordinator().isScanning(),
                             TimeoutMs);
    QCOMPARE(window.state.coordinator().errors().back().message, ScanStreamReader::truncatedMessage());
    // The cut event held nearly the whole tree, yet no result may be taken from it.
    QVERIFY(!window.state.coordinator().scanResult());
}

QTEST_MAIN(tst_RestrictedNotice)
#include "tst_RestrictedNotice.moc"
