#include "model/FileNode.h"
#include "model/FileTree.h"
#include "scan/ParallelFileScanner.h"
#include "scan/ScanContinuation.h"
#include "scan/ScanCoordinator.h"
#include "scan/ScanEvent.h"

#include "ExportSupport.h"
#include "HeldDisposer.h"
#include "RawEntries.h"
#include "ScratchDir.h"
#include "TestTree.h"
#include "Unprivileged.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <new>
#include <system_error>
#include <thread>

using namespace orvane;
using orvane::test::listing;
using orvane::test::ScratchDir;
using orvane::test::threadCount;
using ScanProgress = ScanCoordinator::ScanProgress;

namespace orvane {

// QCOMPARE finds this by argument-dependent lookup, so it has to stay in the namespace that
// encloses ScanCoordinator. The returned buffer comes from QTest::toString() and is freed by
// QTest. A value prints as "200, /dir/f7, 0.5 s, 400/s".
char* toString(const ScanCoordinator::ScanProgress& progress) {
    return QTest::toString(QByteArray::number(progress.scannedCount) + ", " + progress.currentPath + ", " +
                           QByteArray::number(progress.elapsedTime) + " s, " +
                           QByteArray::number(progress.scanRate) + "/s");
}

} // namespace orvane

namespace {

// Scans run on real threads, slowly under ThreadSanitizer beside as many tests as there are cores.
constexpr int ScanTimeoutMs = 600'000;

// Waits, without running the event loop, until at most `count` threads are left: a walker that has
// ended has queued all of its events, and none of them has been applied yet. At most, since a thread
// the test did not start (of Qt or of the system libraries) may end meanwhile too.
bool waitForThreadCount(int count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ScanTimeoutMs);
    while (threadCount() > count) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Files f0, f1... of one byte in `folder` of `dir`.
bool makeFiles(const ScratchDir& dir, const QByteArray& folder, int count) {
    // The folder is made even for a count of 0, which gives an empty folder rather than a missing
    // one.
    if (!dir.makeDir(folder))
        return false;
    for (int i = 0; i < count; ++i) {
        if (!test::writeFile(dir.filePath(folder + "/f" + QByteArray::number(i)), 1))
            return false;
    }
    return true;
}

// A walk that ends only once it sees its scan cancelled, counting the walks begun and ended.
struct BlockingWalk {
    std::atomic<int> begun = 0;
    std::atomic<int> ended = 0;

    ScanCoordinator::Walk walk() {
        return [this](const QByteArray&, const QLocale&, ScanContinuation& continuation) {
            ++begun;
            while (!continuation.isCancelled())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continuation.send({ScanEvent::Cancelled{}});
            continuation.finish();
            ++ended;
        };
    }
};

} // namespace

class tst_ScanCoordinator : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void completedScan();
    void rates_data();
    void rates();
    void missingRootStops();
    void walkerOutOfMemoryOrThreadsFailsTheScan_data();
    void walkerOutOfMemoryOrThreadsFailsTheScan();
    void scanWithoutThreads();
    void supersededScanIsDropped_data();
    void supersededScanIsDropped();
    void cancelKeepsState();
    void cancelWithoutScan();
    void restrictedFoldersInWalkOrder();
    void errorsOfAParallelWalkInWalkOrder();
    void destructionJoinsWalker();
    void destructionLeavesAStuckWalkerBehind();
    void treeIsBuiltBesideTheMainThread_data();
    void treeIsBuiltBesideTheMainThread();
    void supersededTreeIsFreedAside();
    void stoppedScanStopsItsWalker_data();
    void stoppedScanStopsItsWalker();
};

void tst_ScanCoordinator::completedScan() {
    ScratchDir dir;
    QVERIFY(dir.makeFile("a", 10) && dir.makeFile("sub/b", 5) && dir.makeFile("sub/c", 7));
    double now = 50;
    ScanCoordinator coordinator([&now] { return now; });
    QSignalSpy scanning(&coordinator, &ScanCoordinator::isScanningChanged);
    QSignalSpy result(&coordinator, &ScanCoordinator::scanResultChanged);
    QSignalSpy duration(&coordinator, &ScanCoordinator::scanDurationChanged);
    // Any handler sees the whole new state, whichever signal it hears first.
    QList<bool> wholeStateSeen;
    connect(&coordinator, &ScanCoordinator::scanResultChanged, this, [&] {
        wholeStateSeen << (coordinator.scanDuration().has_value() && !coordinator.isScanning() &&
                           coordinator.scanProgress()->currentPath == "Building tree...");
    });

    coordinator.scan(dir.path());
    QVERIFY(coordinator.isScanning());
    QCOMPARE(coordinator.scanProgress(), (ScanProgress{0, dir.path(), 0, 0}));
    // Far more than the walk takes by its own clock.
    now = 1050;
    QVERIFY(result.wait(ScanTimeoutMs));

    QCOMPARE(scanning, (QList<QVariantList>{{true}, {false}}));
    QCOMPARE(wholeStateSeen, QList<bool>{true});
    QCOMPARE(coordinator.scanProgress(), (ScanProgress{0, "Building tree...", 1000, 0}));
    QVERIFY(coordinator.errors().isEmpty());
    QCOMPARE(duration.count(), 1);
    QVERIFY(coordinator.scanDuration() && *coordinator.scanDuration() >= 0 &&
            *coordinator.scanDuration() < 1000);

    // Converted, linked and sorted: sub (12) before a (10), c (7) before b (5).
    const FileNodePtr root = coordinator.scanResult();
    QVERIFY(root);
    QCOMPARE(root->path(), dir.path());
    QCOMPARE(root->size(), quint64(22));
    QCOMPARE(root->children().size(), std::size_t(2));
    const FileNode* sub = root->children()[0];
    QCOMPARE(sub->path(), dir.filePath("sub"));
    QCOMPARE(sub->parent(), root.get());
    QCOMPARE(sub->children()[0]->path(), dir.filePath("sub/c"));
    QCOMPARE(sub->children()[0]->parent(), sub);
    QCOMPARE(root->children()[1]->path(), dir.filePath("a"));

    // Cancelling after the end and going home touch nothing but what they name.
    coordinator.cancel();
    QCOMPARE(coordinator.scanResult(), root);
    QCOMPARE(scanning.count(), 2);
    coordinator.clearScanResult();
    QVERIFY(!coordinator.scanResult());
    QCOMPARE(result.count(), 2);
    QVERIFY(coordinator.scanDuration());
    QCOMPARE(coordinator.scanProgress()->currentPath, QByteArray("Building tree..."));
}

void tst_ScanCoordinator::rates_data() {
    QTest::addColumn<int>("files");
    QTest::addColumn<double>("elapsed");
    QTest::addColumn<qint64>("rate");
    QTest::newRow("200 items in 0.5 s") << 200 << 0.5 << qint64(400);
    // 200 / 0.3 is 666.67, and the rate is cut to a whole number, not rounded up to 667.
    QTest::newRow("200 items in 0.3 s") << 200 << 0.3 << qint64(666);
    // With zero elapsed time the rate is defined as 0, which avoids a division by zero.
    QTest::newRow("no time elapsed") << 200 << 0.0 << qint64(0);
    QTest::newRow("completes before any progress") << 3 << 2.0 << qint64(0);
}

void tst_ScanCoordinator::rates() {
    QFETCH(int, files);
    QFETCH(double, elapsed);
    QFETCH(qint64, rate);
    ScratchDir dir;
    QVERIFY(makeFiles(dir, "scanned", files));
    const QByteArray root = dir.filePath("scanned");
    const QByteArrayList names = listing(root);
    double now = 0;
    ScanCoordinator coordinator([&now] { return now; });
    QList<ScanProgress> seen;
    connect(&coordinator, &ScanCoordinator::scanProgressChanged, this,
            [&] { seen << *coordinator.scanProgress(); });
    QSignalSpy result(&coordinator, &ScanCoordinator::scanResultChanged);

    coordinator.scan(root);
    now += elapsed;
    QVERIFY(result.wait(ScanTimeoutMs));

    QList<ScanProgress> expected{{0, root, 0, 0}};
    const qint64 counted = files >= 200 ? 200 : 0;
    if (counted)
        expected << ScanProgress{counted, root + '/' + names[counted - 1], elapsed, rate};
    expected << ScanProgress{counted, "Building tree...", elapsed, rate};
    QCOMPARE(seen, expected);
}

void tst_ScanCoordinator::missingRootStops() {
    ScratchDir dir;
    const QByteArray missing = dir.filePath("missing");
    ScanCoordinator coordinator;
    QSignalSpy scanning(&coordinator, &ScanCoordinator::isScanningChanged);
    QSignalSpy errors(&coordinator, &ScanCoordinator::errorsChanged);

    coordinator.scan(missing);
    QVERIFY(scanning.wait(ScanTimeoutMs));
    QVERIFY(!coordinator.isScanning());
    QVERIFY(!coordinator.scanResult());
    QVERIFY(!coordinator.scanDuration());
    QCOMPARE(coordinator.scanProgress(), (ScanProgress{0, missing, 0, 0}));
    QCOMPARE(coordinator.errors().size(), 1);
    QCOMPARE(coordinator.errors()[0].path, missing);
    QVERIFY2(coordinator.errors()[0].message.startsWith("Scan ended unexpectedly after "),
             qPrintable(coordinator.errors()[0].message));
    QVERIFY(!coordinator.errors()[0].id.isNull());

    // The next scan starts with no errors.
    QVERIFY(dir.makeFile("present/f", 1));
    coordinator.scan(dir.filePath("present"));
    QVERIFY(coordinator.errors().isEmpty());
    QCOMPARE(errors.count(), 2);
    QSignalSpy result(&coordinator, &ScanCoordinator::scanResultChanged);
    QVERIFY(result.wait(ScanTimeoutMs));
    QVERIFY(coordinator.scanResult());
}

void tst_ScanCoordinator::walkerOutOfMemoryOrThreadsFailsTheScan_data() {
    QTest::addColumn<bool>("inFinisher"); // else in the walk
    QTest::addColumn<bool>("outOfThreads");
    QTest::addColumn<QString>("message");
    const QString outOfMemory = QStringLiteral("The scan ran out of memory");
    const QString outOfThreads =
        QStringLiteral("The scan could not start a thread: ") + std::strerror(EAGAIN);
    QTest::newRow("walk out of memory") << false << false << outOfMemory;
    QTest::newRow("walk out of threads") << false << true << outOfThreads;
    QTest::newRow("tree out of memory") << true << false << outOfMemory;
    QTest::newRow("tree out of threads") << true << true << outOfThreads;
}

// What a walk or the tree's completion throws on the walker's thread when memory or threads run out
// ends the scan with that error, and the process lives on.
void tst_ScanCoordinator::walkerOutOfMemoryOrThreadsFailsTheScan() {
    QFETCH(bool, inFinisher);
    QFETCH(bool, outOfThreads);
    QFETCH(QString, message);
    const auto runOut = [outOfThreads] {
        if (outOfThreads)
            throw std::system_error(EAGAIN, std::generic_category());
        throw std::bad_alloc();
    };
    ScratchDir dir;
    QVERIFY(makeFiles(dir, "scanned", 3));
    const QByteArray path = dir.filePath("scanned");
    ScanCoordinator coordinator(
        [] { return 0.0; },
        [&](const QByteArray& root, const QLocale& locale, ScanContinuation& continuation) {
            if (!inFinisher)
                runOut();
            ParallelFileScanner().scan(root, locale, continuation);
        });
    if (inFinisher)
        coordinator.setTreeFinisher([&](FileNode&) { runOut(); });
    QSignalSpy scanning(&coordinator, &ScanCoordinator::isScanningChanged);

    coordinator.scan(path);
    QVERIFY(scanning.wait(ScanTimeoutMs));
    QCOMPARE(scanning, (QList<QVariantList>{{true}, {false}}));
    QVERIFY(!coordinator.scanResult());
    QVERIFY(!coordinator.scanDuration());
    QCOMPARE(coordinator.errors().size(), 1);
    QCOMPARE(coordinator.errors()[0].path, path);
    QCOMPARE(coordinator.errors()[0].message, message);
}

// Where no thread can be started, a scan fails with that error instead of ending the process, and the
// parallel walk and the tree's completion do their work on the calling thread alone.
void tst_ScanCoordinator::scanWithoutThreads() {
#ifdef __SANITIZE_THREAD__
    QSKIP("ThreadSanitizer cannot start the walker's thread in the forked unprivileged child");
#endif
    ScratchDir dir;
    for (const char* folder : {"a", "b", "c"})
        QVERIFY(makeFiles(dir, folder, 60));
    // Hard links across folders: settling them is work for several threads.
    QCOMPARE(link(dir.filePath("a/f0").constData(), dir.filePath("b/linked").constData()), 0);
    QCOMPARE(link(dir.filePath("c/f1").constData(), dir.filePath("a/linked").constData()), 0);
    const auto walk = [&] {
        test::TreeOutcome outcome;
        ParallelFileScanner(4).scan(dir.path(), QLocale::system(), outcome);
        return test::describeTree(outcome.tree);
    };
    const QByteArray expected = walk();

    const std::optional<QByteArray> seen = test::Unprivileged::runWithoutThreads([&] {
        ScanCoordinator coordinator;
        QSignalSpy scanning(&coordinator, &ScanCoordinator::isScanningChanged);
        coordinator.scan(dir.path());
        if (!scanning.wait(ScanTimeoutMs) || coordinator.isScanning() || coordinator.scanResult())
            return QByteArray("the scan did not fail");
        QByteArrayList lines;
        for (const ScanCoordinator::ScanError& error : coordinator.errors())
            lines << error.path + ": " + error.message.toUtf8();
        return lines.join('\n') + '\n' + walk();
    });
    QVERIFY(seen);
    QCOMPARE(*seen,
             dir.path() + ": The scan could not start a thread: " + std::strerror(EAGAIN) + '\n' + expected);
}

void tst_ScanCoordinator::supersededScanIsDropped_data() {
    QTest::addColumn<int>("oldFiles");
    QTest::addColumn<QByteArray>("oldRoot");
    // 1000 files make the old walker queue progress as well as a tree; the missing root of the
    // other row makes it queue an error.
    QTest::newRow("late progress and result") << 1000 << QByteArray("old");
    QTest::newRow("late error") << 0 << QByteArray("missing");
}

void tst_ScanCoordinator::supersededScanIsDropped() {
    QFETCH(int, oldFiles);
    QFETCH(QByteArray, oldRoot);
    ScratchDir dir;
    QVERIFY(makeFiles(dir, "old", oldFiles));
    QVERIFY(dir.makeFile("new/f", 4));
    ScanCoordinator coordinator;
    const int baseline = threadCount();

    coordinator.scan(dir.filePath(oldRoot));
    QVERIFY(waitForThreadCount(baseline));
    QList<ScanProgress> seen;
    connect(&coordinator, &ScanCoordinator::scanProgressChanged, this,
            [&] { seen << *coordinator.scanProgress(); });
    QSignalSpy result(&coordinator, &ScanCoordinator::scanResultChanged);
    coordinator.scan(dir.filePath("new"));
    QVERIFY(coordinator.isScanning());
    QCOMPARE(coordinator.scanProgress(), (ScanProgress{0, dir.filePath("new"), 0, 0}));
    QVERIFY(!coordinator.scanResult());
    QVERIFY(coordinator.errors().isEmpty());

    // Everything the old walker sent was queued before the new scan began; none of it lands.
    QVERIFY(result.wait(ScanTimeoutMs));
    QCOMPARE(coordinator.scanResult()->path(), dir.filePath("new"));
    QVERIFY(coordinator.errors().isEmpty());
    for (const ScanProgress& progress : seen)
        QCOMPARE(progress.scannedCount, 0);
    QCOMPARE(seen.last().currentPath, QByteArray("Building tree..."));
}

void tst_ScanCoordinator::cancelKeepsState() {
    ScratchDir dir;
    QVERIFY(makeFiles(dir, "scanned", 1000));
    const QByteArray root = dir.filePath("scanned");
    ScanCoordinator coordinator;
    const int baseline = threadCount();
    QSignalSpy scanning(&coordinator, &ScanCoordinator::isScanningChanged);
    QSignalSpy progress(&coordinator, &ScanCoordinator::scanProgressChanged);
    QSignalSpy result(&coordinator, &ScanCoordinator::scanResultChanged);
    QSignalSpy errors(&coordinator, &ScanCoordinator::errorsChanged);

    coordinator.scan(root);
    // Cancelled after the walker has sent its progress and its tree, none of them applied yet.
    QVERIFY(waitForThreadCount(baseline));
    coordinator.cancel();
    QCOMPARE(scanning, (QList<QVariantList>{{true}, {false}}));
    // Delivers whatever the walker queued. Without this the checks below would pass simply because
    // nothing had been given a chance to land.
    QCoreApplication::sendPostedEvents();

    QVERIFY(!coordinator.isScanning());
    QCOMPARE(scanning.count(), 2);
    QCOMPARE(coordinator.scanProgress(), (ScanProgress{0, root, 0, 0}));
    // The single emission is the zero progress that scan() published itself.
    QCOMPARE(progress.count(), 1);
    QVERIFY(!coordinator.scanResult());
    QCOMPARE(result.count(), 0);
    QCOMPARE(errors.count(), 0);
}

void tst_ScanCoordinator::cancelWithoutScan() {
    ScanCoordinator coordinator;
    QSignalSpy scanning(&coordinator, &ScanCoordinator::isScanningChanged);
    QSignalSpy progress(&coordinator, &ScanCoordinator::scanProgressChanged);
    coordinator.cancel();
    QVERIFY(!coordinator.isScanning());
    // Before a first scan there is no progress at all, as opposed to a progress of zero.
    QVERIFY(!coordinator.scanProgress());
    QCOMPARE(scanning.count(), 0);
    QCOMPARE(progress.count(), 0);
}

void tst_ScanCoordinator::restrictedFoldersInWalkOrder() {
#ifdef __SANITIZE_THREAD__
    QSKIP("ThreadSanitizer cannot start the walker's thread in the forked unprivileged child");
#endif
    ScratchDir dir;
    QVERIFY(dir.makeFile("open/f", 3));
    for (const char* name : {"locked-1", "locked-2", "locked-3"}) {
        QVERIFY(dir.makeFile(QByteArray(name) + "/x", 10));
        QCOMPARE(chmod(dir.filePath(name).constData(), 0), 0);
    }
    QByteArrayList expected;
    for (const QByteArray& name : listing(dir.path())) {
        if (name.startsWith("locked"))
            expected << dir.filePath(name) + ": Permission denied";
    }
    expected << "completed 3";

    const std::optional<QByteArray> seen = test::Unprivileged::run([&] {
        ScanCoordinator coordinator;
        QSignalSpy result(&coordinator, &ScanCoordinator::scanResultChanged);
        coordinator.scan(dir.path());
        if (!result.wait(ScanTimeoutMs))
            return QByteArray("no result");
        QByteArrayList lines;
        for (const ScanCoordinator::ScanError& error : coordinator.errors())
            lines << error.path + ": " + error.message.toUtf8();
        lines << "completed " + QByteArray::number(coordinator.scanResult()->size());
        return lines.join('\n');
    });
    QVERIFY(seen);
    QCOMPARE(seen->split('\n'), expected);
}

// The parallel walker's workers meet errors in any order; once the walk is over the coordinator has
// them in walk order: a folder before what lies below it, siblings in listing order.
void tst_ScanCoordinator::errorsOfAParallelWalkInWalkOrder() {
    ScratchDir dir;
    const ScanCoordinator::Walk walk = [](const QByteArray& path, const QLocale&,
                                          ScanContinuation& continuation) {
        const auto error = [&](const char* where, std::vector<quint32> position) {
            continuation.send(
                {ScanEvent::Error{path + where, QStringLiteral("Permission denied"), std::move(position)}});
        };
        error("/b/deep", {3, 0});
        error("/c", {5});
        error("/b", {3});
        error("/a", {1});
        error("/b/deep/deeper", {3, 0, 2});
        error("/b/other", {3, 1});
        continuation.send({ScanEvent::Completed{test::folderRecord("t", {}).write(path), path, 1, 1, {}}});
        continuation.finish();
    };
    ScanCoordinator coordinator([] { return 0.0; }, walk);
    QSignalSpy result(&coordinator, &ScanCoordinator::scanResultChanged);
    coordinator.scan(dir.path());
    QVERIFY(result.wait(ScanTimeoutMs));
    QByteArrayList paths;
    for (const ScanCoordinator::ScanError& error : coordinator.errors())
        paths << error.path.mid(dir.path().size());
    QCOMPARE(paths, (QByteArrayList{"/a", "/b", "/b/deep", "/b/deep/deeper", "/b/other", "/c"}));
}

void tst_ScanCoordinator::destructionJoinsWalker() {
    ScratchDir dir;
    QVERIFY(makeFiles(dir, "scanned", 1000));
    const int baseline = threadCount();
    {
        ScanCoordinator coordinator;
        coordinator.scan(dir.filePath("scanned"));
    }
    // Joined, or (on a machine too busy for the walker to wind down in the time destruction gives it)
    // ended on its own soon after.
    QVERIFY(waitForThreadCount(baseline));
    // The walker's queued events went with the coordinator.
    QCoreApplication::sendPostedEvents();
}

// A walk stuck in the kernel (a hung mount) heeds no cancellation: the coordinator goes without it,
// and the walk, when it finally returns, finds nothing of the coordinator's that it needs.
void tst_ScanCoordinator::destructionLeavesAStuckWalkerBehind() {
    // Shared with the thread that releases the walk late, which outlives this test.
    const auto released = std::make_shared<std::atomic<bool>>(false);
    std::atomic<bool> returned = false;
    std::atomic<bool> stuck = false;
    {
        ScanCoordinator coordinator([] { return 0.0; },
                                    [&](const QByteArray&, const QLocale&, ScanContinuation& continuation) {
                                        stuck = true;
                                        while (!*released)
                                            std::this_thread::sleep_for(std::chrono::milliseconds(1));
                                        continuation.send({ScanEvent::Progress{1, "/late"}});
                                        continuation.finish();
                                        returned = true;
                                    });
        coordinator.scan("/stuck");
        QTRY_VERIFY(stuck.load());
        // Released long after the destruction should have returned, so that a destruction that waits
        // for the walk still ends, and fails below.
        std::thread([released] {
            std::this_thread::sleep_for(std::chrono::seconds(30));
            *released = true;
        }).detach();
    }
    QVERIFY2(!*released, "the coordinator waited for its stuck walker");
    *released = true;
    QTRY_VERIFY_WITH_TIMEOUT(returned.load(), ScanTimeoutMs);
    // The late event went nowhere.
    QCoreApplication::sendPostedEvents();
}

void tst_ScanCoordinator::stoppedScanStopsItsWalker_data() {
    QTest::addColumn<bool>("byNewScan");
    QTest::newRow("cancelled") << false;
    QTest::newRow("superseded") << true;
}

void tst_ScanCoordinator::stoppedScanStopsItsWalker() {
    QFETCH(bool, byNewScan);
    BlockingWalk blocking;
    ScanCoordinator coordinator([] { return 0.0; }, blocking.walk());
    coordinator.scan("/first");
    QTRY_COMPARE(blocking.begun.load(), 1);
    if (byNewScan)
        coordinator.scan("/second");
    else
        coordinator.cancel();
    // The first walk returns, while the one that replaced it goes on.
    QTRY_COMPARE_WITH_TIMEOUT(blocking.ended.load(), 1, 60'000);
    QTRY_COMPARE(blocking.begun.load(), byNewScan ? 2 : 1);
    QCOMPARE(coordinator.isScanning(), byNewScan);
}

void tst_ScanCoordinator::treeIsBuiltBesideTheMainThread_data() {
    QTest::addColumn<bool>("isSuperseded");
    QTest::newRow("published") << false;
    QTest::newRow("superseded while built") << true;
}

void tst_ScanCoordinator::treeIsBuiltBesideTheMainThread() {
    // The first tree's finishing waits until the test lets it go: meanwhile the main thread runs on,
    // showing "Building tree...", and a new scan started then replaces it like any superseded scan.
    QFETCH(bool, isSuperseded);
    ScratchDir dir;
    QVERIFY(makeFiles(dir, "first", 3) && makeFiles(dir, "second", 2));
    std::atomic<int> finishing = 0;
    std::atomic<bool> released = false;
    ScanCoordinator coordinator;
    coordinator.setTreeFinisher([&](FileNode&) {
        if (finishing++ > 0)
            return;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!released && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    QSignalSpy result(&coordinator, &ScanCoordinator::scanResultChanged);
    coordinator.scan(dir.filePath("first"));
    QTRY_COMPARE_WITH_TIMEOUT(coordinator.scanProgress()->currentPath, QByteArray("Building tree..."),
                              60'000);
    QVERIFY(finishing > 0);
    QVERIFY(coordinator.isScanning());
    QVERIFY(!coordinator.scanResult());
    if (isSuperseded)
        coordinator.scan(dir.filePath("second"));
    released = true;

    QVERIFY(result.wait(ScanTimeoutMs) || !result.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!coordinator.isScanning(), ScanTimeoutMs);
    QCOMPARE(coordinator.scanResult()->path(), dir.filePath(isSuperseded ? "second" : "first"));
    QCOMPARE(coordinator.scanResult()->size(), quint64(isSuperseded ? 2 : 3));
    QCOMPARE(coordinator.scanDuration().has_value(), true);
}

void tst_ScanCoordinator::supersededTreeIsFreedAside() {
    // The first scan's big tree is built and handed over before the main thread takes anything from
    // the stream; a scan started then replaces it, and the main thread drops that tree while draining.
    std::atomic<int> walks = 0;
    ScanCoordinator coordinator(
        [] { return 0.0; },
        [&](const QByteArray& path, const QLocale&, ScanContinuation& continuation) {
            FileNodePtr root = test::wideFolderRecord({}, walks++ == 0 ? 500 : 1, 1000).write(path);
            continuation.send({ScanEvent::Completed{std::move(root), path, 1, 0, {}}});
            continuation.finish();
        });
    std::atomic<const FileNode*> firstNodes = nullptr;
    coordinator.setTreeFinisher([&](FileNode& root) {
        const FileNode* none = nullptr;
        firstNodes.compare_exchange_strong(none, root.tree().root());
    });
    const int baseline = threadCount();
    coordinator.scan("/first");
    // Finished, then handed over as the walker's thread ends (threads of earlier tests may end too).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ScanTimeoutMs);
    while (!firstNodes && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    QVERIFY(firstNodes.load());
    QVERIFY(waitForThreadCount(baseline));

    test::HeldDisposer disposer;
    QSignalSpy result(&coordinator, &ScanCoordinator::scanResultChanged);
    coordinator.scan("/second");
    QVERIFY(result.wait(ScanTimeoutMs));
    QCOMPARE(coordinator.scanResult()->path(), QByteArray("/second"));
    QVERIFY(test::isMapped(firstNodes));
    QVERIFY(disposer.release());
    QVERIFY(!test::isMapped(firstNodes));
}

// Provides a QCoreApplication without a GUI, which the queued events and QSignalSpy::wait() need.
QTEST_GUILESS_MAIN(tst_ScanCoordinator)
#include "tst_ScanCoordinator.moc"
