#include "HungFileSystem.h"
#include "RawEntries.h"
#include "ScratchDir.h"
#include "TestTree.h"
#include "model/FileNode.h"
#include "scan/FileScanner.h"
#include "scan/ParallelFileScanner.h"
#include "scan/ScanContinuation.h"
#include "scan/ScanCoordinator.h"
#include "scan/ScanEvent.h"

#include <QLocale>
#include <QSignalSpy>
#include <QTest>

#include <limits>
#include <vector>

// What the walkers and the coordinator do beside a mount that does not answer (orvane-hung-fs).

using namespace orvane;
using orvane::test::HungFileSystem;
using orvane::test::ScratchDir;
using orvane::test::threadCount;

namespace {

constexpr int WaitMs = 20'000; // well below HungFileSystem::ReleaseAfter

class Recording final : public ScanContinuation {
public:
    bool isCancelled() const override { return false; }
    void send(ScanEvent&& event) override {
        const std::lock_guard lock(m_mutex);
        events.push_back(std::move(event));
    }
    void finish() override {}

    const ScanEvent::Completed* completed() const {
        return events.empty() ? nullptr : std::get_if<ScanEvent::Completed>(&events.back().value);
    }
    std::vector<ScanEvent> events;

private:
    std::mutex m_mutex;
};

using Walk = void (*)(const QByteArray& path, Recording& continuation);

void walkSequentially(const QByteArray& path, Recording& continuation) {
    FileScanner().scan(path, QLocale::c(), continuation);
}

void walkInParallel(const QByteArray& path, Recording& continuation) {
    ParallelFileScanner(4).scan(path, QLocale::c(), continuation);
}

} // namespace

Q_DECLARE_METATYPE(Walk)

class tst_HungMount final : public QObject {
    Q_OBJECT

private Q_SLOTS:

    // A folder holding the hung mount is walked to its end, the mount point an empty folder that was
    // never looked into.
    void scanOfAFolderHoldingItCompletes_data() {
        QTest::addColumn<Walk>("walk");
        QTest::addColumn<QByteArrayList>("folders"); // from the root down to the mount point
        for (const auto& [name, walk] :
             {std::pair("sequential", Walk(walkSequentially)), std::pair("parallel", Walk(walkInParallel))}) {
            QTest::addRow("%s, in the root", name) << walk << QByteArrayList{"mnt"};
            QTest::addRow("%s, further down", name) << walk << QByteArrayList{"a", "b", "mnt"};
        }
    }
    void scanOfAFolderHoldingItCompletes() {
        QFETCH(Walk, walk);
        QFETCH(QByteArrayList, folders);
        ScratchDir dir;
        const QByteArray mountPoint = folders.join('/');
        // A file in the root and one beside the mount point, both counted.
        QVERIFY(dir.makeFile("f", 3) && dir.makeFile(mountPoint + "/../g", 4) && dir.makeDir(mountPoint));
        const HungFileSystem hung(dir.filePath(mountPoint));
        if (!hung.isMounted())
            QSKIP("a FUSE file system cannot be mounted here (needs root or /dev/fuse)");
        Recording result;
        walk(dir.path(), result);
        QVERIFY(hung.isStillHung());
        QVERIFY(result.completed());
        const TransferNode root = test::recordOf(*result.completed()->root);
        QCOMPARE(root.size, quint64(3 + 4));
        const TransferNode* level = &root;
        for (const QByteArray& folder : folders) {
            const auto child = std::find_if(level->children.begin(), level->children.end(),
                                            [&](const TransferNode& node) { return node.name == folder; });
            QVERIFY2(child != level->children.end(), folder.constData());
            level = &*child;
        }
        QVERIFY(level->isDirectory && level->children.empty());
        QCOMPARE(level->size, quint64(0));
    }

    // Three files as long as a file can be: their folder's size stops at the largest count.
    void hugeFilesSaturateTheSum_data() {
        QTest::addColumn<Walk>("walk");
        QTest::newRow("sequential") << Walk(walkSequentially);
        QTest::newRow("parallel") << Walk(walkInParallel);
    }
    void hugeFilesSaturateTheSum() {
        QFETCH(Walk, walk);
        ScratchDir dir;
        QVERIFY(dir.makeDir("mnt"));
        HungFileSystem fs(dir.filePath("mnt"), HungFileSystem::Hang::Everything, true);
        if (!fs.isMounted())
            QSKIP("a FUSE file system cannot be mounted here (needs root or /dev/fuse)");
        fs.release();
        Recording result;
        walk(dir.filePath("mnt"), result);
        QVERIFY(result.completed());
        const TransferNode root = test::recordOf(*result.completed()->root);
        QCOMPARE(root.size, std::numeric_limits<quint64>::max());
        QCOMPARE(root.children.size(), std::size_t(5));
        for (const TransferNode& child : root.children)
            QVERIFY(child.size <= root.size);
        QCOMPARE(root.children.front().size, quint64(std::numeric_limits<qint64>::max()));
    }

    // A scan stuck listing the mount: cancelling it ends every worker but the stuck one at once, and a
    // new scan runs meanwhile.
    void cancelLeavesOnlyTheStuckThread() {
        ScratchDir dir;
        QVERIFY(dir.makeFile("other/f", 5) && dir.makeDir("mnt"));
        HungFileSystem hung(dir.filePath("mnt"), HungFileSystem::Hang::Listing);
        if (!hung.isMounted())
            QSKIP("a FUSE file system cannot be mounted here (needs root or /dev/fuse)");
        const int baseline = threadCount();
        constexpr int Workers = 4;
        ScanCoordinator coordinator(
            [] { return 0.0; },
            [](const QByteArray& path, const QLocale& locale, ScanContinuation& continuation) {
                ParallelFileScanner(Workers).scan(path, locale, continuation);
            });
        coordinator.scan(dir.filePath("mnt"));
        // The walker's thread, stuck listing the root; helpers start only for folders waiting to be
        // listed, and sleepers are woken by the cancel (tst_WorkDeques closes the deques under them).
        QTRY_VERIFY_WITH_TIMEOUT(threadCount() > baseline, WaitMs);
        QVERIFY(threadCount() <= baseline + Workers);
        coordinator.cancel();
        // Left: the stuck one, and the walker's thread if that is not the stuck one, which cannot return
        // before it.
        QTRY_VERIFY_WITH_TIMEOUT(threadCount() <= baseline + 2, WaitMs);
        QVERIFY(hung.isStillHung());

        QSignalSpy results(&coordinator, &ScanCoordinator::scanResultChanged);
        coordinator.scan(dir.filePath("other"));
        QTRY_VERIFY_WITH_TIMEOUT(coordinator.scanResult(), WaitMs);
        QCOMPARE(coordinator.scanResult()->size(), quint64(5));
        QVERIFY(hung.isStillHung());

        hung.release();
        QTRY_COMPARE_WITH_TIMEOUT(threadCount(), baseline, WaitMs);
    }
};

QTEST_GUILESS_MAIN(tst_HungMount)
#include "tst_HungMount.moc"
