#include "TransferNode.h"
#include "model/FileNode.h"
#include "model/FileTree.h"
#include "scan/DirectoryContents.h"
#include "scan/FileScanner.h"
#include "scan/ParallelFileScanner.h"
#include "scan/ScanContinuation.h"
#include "scan/ScanCoordinator.h"
#include "scan/ScanEvent.h"

#include "Fixtures.h"
#include "RawEntries.h"
#include "ScopedMount.h"
#include "ScratchDir.h"
#include "TestTree.h"
#include "Unprivileged.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>
#include <new>
#include <optional>
#include <thread>

using namespace orvane;
using orvane::test::ScratchDir;
using orvane::test::writeFile;

namespace {

// Keeps a scan's events in order. Several workers ask isCancelled() at once; from the
// (cancelAfter + 1)-th question on the answer is yes.
class SharedContinuation final : public ScanContinuation {
public:
    // A negative cancelAfter means the scan is never cancelled, 0 that the very first question is
    // answered with yes.
    explicit SharedContinuation(qint64 cancelAfter = -1) : m_cancelAfter(cancelAfter) {}
    // Once the scan is over.
    SharedContinuation(SharedContinuation&& other) noexcept
        : events(std::move(other.events)), finishes(other.finishes), sentAfterFinish(other.sentAfterFinish),
          overlappingCalls(other.overlappingCalls), m_cancelAfter(other.m_cancelAfter),
          m_checks(other.m_checks.load()) {}

    // The atomic increment gives each concurrent caller its own number. With cancelAfter 20,
    // questions 1 to 20 get no and the 21st gets yes, as do all later ones, because the count only
    // rises. A negative limit stops at the first operand and leaves the counter alone.
    bool isCancelled() const override { return m_cancelAfter >= 0 && ++m_checks > m_cancelAfter; }
    // Only tries the lock: a blocking one would make overlapping threads wait for each other and
    // so hide the overlap that is to be counted.
    void send(ScanEvent&& event) override {
        // A second thread inside send() or finish() at the same moment would be a fault.
        const std::unique_lock lock(m_mutex, std::try_to_lock);
        if (!lock.owns_lock())
            ++overlappingCalls;
        if (finishes > 0)
            ++sentAfterFinish;
        events.push_back(std::move(event));
    }
    void finish() override {
        const std::unique_lock lock(m_mutex, std::try_to_lock);
        if (!lock.owns_lock())
            ++overlappingCalls;
        ++finishes;
    }

    // Looks at the last event only, so a Completed followed by anything else yields null, and a
    // test that requires completed() also requires that nothing came after it. The pointer leads
    // into events and is valid only as long as this object and its vector stay unchanged.
    const ScanEvent::Completed* completed() const {
        return events.empty() ? nullptr : std::get_if<ScanEvent::Completed>(&events.back().value);
    }

    std::vector<ScanEvent> events;
    int finishes = 0;
    int sentAfterFinish = 0;
    int overlappingCalls = 0;

private:
    qint64 m_cancelAfter;
    mutable std::atomic<qint64> m_checks = 0;
    // A mutex cannot be moved, so the move constructor leaves it out and the new object starts
    // with an unlocked one of its own.
    std::mutex m_mutex;
};

// Keeps a scan's events, and changes the scanned tree once, at the first progress report, while the
// walker that reports waits.
class ChangingContinuation final : public ScanContinuation {
public:
    explicit ChangingContinuation(std::function<void()> change) : m_change(std::move(change)) {}

    bool isCancelled() const override { return kept.isCancelled(); }
    void send(ScanEvent&& event) override {
        if (m_change && std::holds_alternative<ScanEvent::Progress>(event.value))
            std::exchange(m_change, {})();
        kept.send(std::move(event));
    }
    void finish() override { kept.finish(); }

    SharedContinuation kept;

private:
    std::function<void()> m_change;
};

// Keeps a scan's events and runs out of memory once, where the walk asks whether it is cancelled:
// the first question past the first `spared` ones throws std::bad_alloc, as an allocation that failed
// there would. With `sparedThread` given, only another thread's questions count.
class ExhaustingContinuation final : public ScanContinuation {
public:
    ExhaustingContinuation(qint64 spared, std::optional<std::thread::id> sparedThread)
        : m_spared(spared), m_sparedThread(sparedThread) {}

    bool isCancelled() const override {
        const bool isSpared = m_sparedThread == std::this_thread::get_id() || m_questions++ < m_spared;
        if (!isSpared && !m_hasThrown.exchange(true))
            throw std::bad_alloc();
        return kept.isCancelled();
    }
    void send(ScanEvent&& event) override { kept.send(std::move(event)); }
    void finish() override { kept.finish(); }
    bool hasThrown() const { return m_hasThrown; }

    SharedContinuation kept;

private:
    const qint64 m_spared;
    const std::optional<std::thread::id> m_sparedThread;
    mutable std::atomic<qint64> m_questions = 0;
    mutable std::atomic<bool> m_hasThrown = false;
};

// The record and everything below it, one line per record in tree order, every field included.
// Without recursion: a chain of folders is as deep as the tree.
void describe(const TransferNode& root, QByteArrayList& lines) {
    std::vector<std::pair<const TransferNode*, int>> pending{{&root, 0}};
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        lines << QByteArray(depth, ' ') + node->name + (node->isDirectory ? "/" : "") +
                     " size=" + QByteArray::number(node->size) + (node->isRestricted ? " restricted" : "") +
                     (node->isConsolidated ? " consolidated" : "") +
                     " mtime=" + (node->lastModified ? QByteArray::number(*node->lastModified, 'f', 9) : "-");
        for (auto child = node->children.rbegin(); child != node->children.rend(); ++child)
            pending.emplace_back(&*child, depth + 1);
    }
}

// Everything a scan reported: the tree record by record and its item count, or how it ended, then its
// errors in a fixed order. Progress is compared on its own.
QByteArrayList outcome(const SharedContinuation& result) {
    QByteArrayList lines;
    QByteArrayList errors;
    for (const ScanEvent& event : result.events) {
        if (const auto* error = std::get_if<ScanEvent::Error>(&event.value)) {
            // The unexpected end carries the walk's duration.
            const QString message =
                QString(error->message).replace(QRegularExpression("after \\d+\\.\\d\\ds$"), "after Xs");
            errors << "error " + error->path + ": " + message.toUtf8();
        } else if (std::holds_alternative<ScanEvent::Cancelled>(event.value)) {
            lines << "cancelled";
        }
    }
    if (const ScanEvent::Completed* completed = result.completed()) {
        lines << "items " + QByteArray::number(completed->itemCount);
        describe(test::recordOf(*completed->root), lines);
    }
    std::sort(errors.begin(), errors.end());
    lines << errors << "finishes " + QByteArray::number(result.finishes);
    return lines;
}

SharedContinuation scanSequentially(const QByteArray& path) {
    SharedContinuation continuation;
    FileScanner().scan(path, QLocale::system(), continuation);
    return continuation;
}

// Returning the continuation by value relies on its move constructor, which is fit for use only
// because scan() is done with the object by then.
SharedContinuation scanInParallel(const QByteArray& path, int threads, qint64 cancelAfter = -1) {
    SharedContinuation continuation(cancelAfter);
    ParallelFileScanner(threads).scan(path, QLocale::system(), continuation);
    return continuation;
}

// The rows of a test run by each walker: "threads", 0 for the sequential one.
void addWalkerRows() {
    QTest::addColumn<int>("threads");
    QTest::newRow("sequential") << 0;
    QTest::newRow("parallel") << 4;
}

SharedContinuation scanWith(const QByteArray& path, int threads) {
    return threads == 0 ? scanSequentially(path) : scanInParallel(path, threads);
}

// A random tree up to five levels deep: folders of up to 120 entries, so that some go past 50, with
// files, links (to files, folders and nowhere), hard links, pipes, names that are not UTF-8 and
// subfolders mixed in listing order, and many equal sizes, so that both the fold into "N other files"
// and the order of equal sizes depend on the listing.
void makeRandomTree(const QByteArray& root, quint32 seed) {
    QRandomGenerator random(seed);
    const quint64 sizes[] = {0, 1, 7, 4096, 4096, 100'000};
    std::vector<std::pair<QByteArray, int>> folders{{root, 0}};
    QByteArrayList files;
    for (std::size_t i = 0; i < folders.size(); ++i) {
        const auto [folder, depth] = folders[i];
        const int entries = random.bounded(5) == 0 ? 40 + int(random.bounded(80)) : int(random.bounded(14));
        for (int e = 0; e < entries; ++e) {
            QByteArray path = folder + "/e" + QByteArray::number(e);
            if (random.bounded(10) == 0)
                path += "\xe9\xff";
            const quint32 kind = random.bounded(100);
            if (kind < 70 || (kind < 84 && depth >= 5)) {
                const int sizeIndex = int(random.bounded(int(std::size(sizes)) + 1));
                writeFile(path, qint64(sizeIndex < int(std::size(sizes)) ? sizes[sizeIndex]
                                                                         : random.bounded(1 << 20)));
                files << path;
            } else if (kind < 84) {
                mkdir(path.constData(), 0755);
                folders.emplace_back(path, depth + 1);
            } else if (kind < 92) {
                const QByteArray target = random.bounded(3) == 0   ? QByteArray("nowhere")
                                          : random.bounded(2) == 0 ? folder
                                          : files.isEmpty()        ? QByteArray("..")
                                                                   : files.back();
                symlink(target.constData(), path.constData());
            } else if (kind < 97 && !files.isEmpty()) {
                link(files[random.bounded(int(files.size()))].constData(), path.constData());
            } else {
                mkfifo(path.constData(), 0644);
            }
        }
    }
}

// A copy of the folder `source` at `target` as backup tools make them: its folders made anew, every
// other entry a hard link of the original (a symbolic link itself, not what it leads to).
bool makeLinkedCopy(const QByteArray& source, const QByteArray& target) {
    std::vector<QByteArray> pending{QByteArray()};
    while (!pending.empty()) {
        const QByteArray folder = pending.back();
        pending.pop_back();
        if (mkdir((target + folder).constData(), 0755) != 0)
            return false;
        DIR* listing = opendir((source + folder).constData());
        if (!listing)
            return false;
        bool copied = true;
        while (const dirent* entry = copied ? readdir(listing) : nullptr) {
            const QByteArray name(entry->d_name);
            if (name == "." || name == "..")
                continue;
            const QByteArray path = folder + '/' + name;
            struct stat status {};
            copied = lstat((source + path).constData(), &status) == 0;
            if (copied && S_ISDIR(status.st_mode))
                pending.push_back(path);
            else if (copied)
                copied = linkat(AT_FDCWD, (source + path).constData(), AT_FDCWD, (target + path).constData(),
                                0) == 0;
        }
        closedir(listing);
        if (!copied)
            return false;
    }
    return true;
}

// The tree as the application gets it from a finished scan (hard links settled), one line per node
// below the root: its path relative to `root`, its size, and why the size is not its length.
QByteArrayList settledTree(const SharedContinuation& result, const QByteArray& root) {
    const ScanEvent::Completed* completed = result.completed();
    if (!completed)
        return {"no tree"};
    const FileNodePtr tree = ScanCoordinator::buildTree(completed->root, completed->notes);
    QByteArrayList lines;
    std::vector<const FileNode*> pending{tree.get()};
    while (!pending.empty()) {
        const FileNode* node = pending.back();
        pending.pop_back();
        QByteArray line = node->path().mid(root.size()) + ' ' + QByteArray::number(node->size());
        if (const std::optional<FileTree::SizeReason> reason = tree->tree().sizeReason(*node))
            line += reason->length ? " length " + QByteArray::number(*reason->length)
                                   : " counted at " + reason->countedAt.mid(root.size());
        lines << line;
        for (const FileNode* child : node->children())
            pending.push_back(child);
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

} // namespace

class tst_ParallelFileScanner : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sameTreeAsSequential_data();
    void sameTreeAsSequential();
    void moreFoldersThanOpenDescriptors();
    void foldersGoneBeforeTheyAreOpened_data();
    void foldersGoneBeforeTheyAreOpened();
    void endsLikeSequential_data();
    void endsLikeSequential();
    void restrictedFoldersLikeSequential();
    void mountPointIsEmpty();
    void deepChain();
    void progress_data();
    void progress();
    void cancellation_data();
    void cancellation();
    void outOfMemoryEndsTheWalk_data();
    void outOfMemoryEndsTheWalk();
    void hardLinksCountedOnce_data();
    void hardLinksCountedOnce();
    void hardLinkedCopiesCountAtTheFirst();
    void settledSizesAddUp_data();
    void settledSizesAddUp();
    void linksOfADroppedFolderCarryNothing();
    void sparseFilesCountWhatTheyOccupy_data();
    void sparseFilesCountWhatTheyOccupy();
    void nodesKeepTheInodesTheWalkSaw_data();
    void nodesKeepTheInodesTheWalkSaw();
    void pseudoFileSystemsCountNothing_data();
    void pseudoFileSystemsCountNothing();
    void foldedEmptyFilesAreCounted_data();
    void foldedEmptyFilesAreCounted();
};

void tst_ParallelFileScanner::sameTreeAsSequential_data() {
    QTest::addColumn<quint32>("seed");
    for (quint32 seed = 1; seed <= 6; ++seed)
        QTest::addRow("seed %u", seed) << seed;
}

void tst_ParallelFileScanner::sameTreeAsSequential() {
    QFETCH(quint32, seed);
    ScratchDir dir;
    makeRandomTree(dir.path(), seed);
    // Scanned once and reused as the expected value for each thread count.
    const QByteArrayList sequential = outcome(scanSequentially(dir.path()));

    // A single worker shows differences that do not come from concurrency, the higher counts those
    // that do.
    for (const int threads : {1, 2, 8}) {
        const SharedContinuation parallel = scanInParallel(dir.path(), threads);
        QVERIFY(parallel.completed());
        QCOMPARE(parallel.overlappingCalls, 0);
        QCOMPARE(outcome(parallel), sequential);
    }
}

void tst_ParallelFileScanner::moreFoldersThanOpenDescriptors() {
    // Past a few hundred waiting folders the workers open them from their parent when they take
    // them: a folder of 1,500 subfolders exercises both ways.
    ScratchDir dir;
    // Sizes run from 0 to 6 and repeat, so the order of equal sizes is tested here too.
    for (int i = 0; i < 1500; ++i)
        QVERIFY(dir.makeFile("wide/d" + QByteArray::number(i) + "/f", i % 7));
    QVERIFY(dir.makeFile("wide/d42/inner/g", 3));

    const SharedContinuation parallel = scanInParallel(dir.path(), 4);
    QVERIFY(parallel.completed());
    // "wide" is 1, the 1,500 subfolders with a file each are 3,000, and "inner" with its "g" adds
    // 2, which makes 3,003. The scanned root itself is not counted.
    QCOMPARE(parallel.completed()->itemCount, 1 + 1500 * 2 + 2);
    QCOMPARE(outcome(parallel), outcome(scanSequentially(dir.path())));
}

void tst_ParallelFileScanner::foldersGoneBeforeTheyAreOpened_data() {
    QTest::addColumn<bool>("isReplacedByFile");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("moved away") << false << QByteArray("No such file or directory");
    QTest::newRow("now a file") << true << QByteArray("Not a directory");
}

// Folders found in a listing and moved away (or replaced by a file) before a worker opens them are
// dropped with an error, as the sequential walk drops a folder it cannot open; folders opened before
// the change are listed in full. One worker finds 1,000 folders and lists them last found first: of
// those beyond its open descriptors, many still wait when the change comes, at the progress report
// after 200 items. (The sequential walk opens a folder as soon as it finds it.)
void tst_ParallelFileScanner::foldersGoneBeforeTheyAreOpened() {
    QFETCH(bool, isReplacedByFile);
    QFETCH(QByteArray, message);
    constexpr int Folders = 1000;
    ScratchDir dir;
    QVERIFY(dir.makeDir("moved"));
    for (int i = 0; i < Folders; ++i)
        QVERIFY(dir.makeFile("root/d" + QByteArray::number(i) + "/f", 1) &&
                dir.makeFile("root/d" + QByteArray::number(i) + "/g", 1));
    const QByteArray root = dir.filePath("root");

    ChangingContinuation continuation([&] {
        for (int i = 0; i < Folders; ++i) {
            const QByteArray name = "/d" + QByteArray::number(i);
            if (rename((root + name).constData(), dir.filePath("moved" + name).constData()) != 0)
                continue;
            if (isReplacedByFile)
                close(open((root + name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                           0644));
        }
    });
    ParallelFileScanner(1).scan(root, QLocale::system(), continuation);
    const ScanEvent::Completed* completed = continuation.kept.completed();
    QVERIFY(completed);

    const TransferNode tree = test::recordOf(*completed->root);
    for (const TransferNode& folder : tree.children) {
        QVERIFY2(folder.isDirectory && folder.children.size() == 2, folder.name.constData());
    }
    qsizetype errors = 0;
    for (const ScanEvent& event : continuation.kept.events) {
        if (const auto* error = std::get_if<ScanEvent::Error>(&event.value)) {
            QVERIFY2(error->path.startsWith(root + "/d"), error->path.constData());
            QCOMPARE(error->message.toUtf8(), message);
            ++errors;
        }
    }
    QVERIFY(errors > 0);
    QCOMPARE(qsizetype(tree.children.size()) + errors, qsizetype(Folders));
    QCOMPARE(completed->itemCount, 3 * qint64(tree.children.size()));
}

void tst_ParallelFileScanner::endsLikeSequential_data() {
    QTest::addColumn<QByteArray>("root");
    QTest::addColumn<QByteArrayList>("events");
    QTest::newRow("missing root") << QByteArray("missing")
                                  << QByteArrayList{"missing: Scan ended unexpectedly after Xs"};
    QTest::newRow("root is a link to a folder")
        << QByteArray("link") << QByteArrayList{"link: Scan ended unexpectedly after Xs"};
    QTest::newRow("root is a file") << QByteArray("folder/file")
                                    << QByteArrayList{"folder/file: Scan ended unexpectedly after Xs"};
    QTest::newRow("root is a pipe") << QByteArray("pipe")
                                    << QByteArrayList{"pipe: Scan ended unexpectedly after Xs"};
    // This row is passed on as an empty path and not joined to the scratch folder, so its message
    // has nothing before the colon.
    QTest::newRow("empty path") << QByteArray()
                                << QByteArrayList{": Failed to open directory: No such file or directory"};
}

void tst_ParallelFileScanner::endsLikeSequential() {
    QFETCH(QByteArray, root);
    QFETCH(QByteArrayList, events);
    ScratchDir dir;
    QVERIFY(dir.makeFile("folder/file", 3));
    QCOMPARE(symlink("folder", dir.filePath("link").constData()), 0);
    QCOMPARE(mkfifo(dir.filePath("pipe").constData(), 0644), 0);
    const QByteArray path = root.isEmpty() ? QByteArray() : dir.filePath(root);

    const SharedContinuation parallel = scanInParallel(path, 4);
    QByteArrayList expected;
    for (const QByteArray& event : events)
        expected << "error " + (root.isEmpty() ? event : dir.path() + '/' + event);
    expected << "finishes 1";
    // Comparing with literal text as well as with the other scanner catches a mistake that both
    // would share.
    QCOMPARE(outcome(parallel), expected);
    QCOMPARE(outcome(parallel), outcome(scanSequentially(path)));
    // outcome() drops progress, so only the raw number of events proves that the error was the
    // sole one.
    QCOMPARE(parallel.events.size(), std::size_t(1));
}

void tst_ParallelFileScanner::restrictedFoldersLikeSequential() {
#ifdef __SANITIZE_THREAD__
    QSKIP("ThreadSanitizer cannot start the workers in the forked unprivileged child");
#endif
    // As the unprivileged scan sees them: "locked" and "deep/locked" are closed, "listed" can be listed
    // but not searched; "listed" holds a link, which is recorded before the first entry that needs a status.
    ScratchDir dir;
    QVERIFY(dir.makeFile("open/f", 5) && dir.makeFile("locked/x", 100) && dir.makeFile("deep/locked/y", 9) &&
            dir.makeFile("listed/z", 7) && dir.makeFile("listed/sub/w", 1));
    QCOMPARE(symlink("z", dir.filePath("listed/l").constData()), 0);
    for (const char* folder : {"locked", "deep/locked"})
        QCOMPARE(chmod(dir.filePath(folder).constData(), 0), 0);
    QCOMPARE(chmod(dir.filePath("listed").constData(), 0444), 0);

    for (const QByteArray& root : {dir.path(), dir.filePath("locked")}) {
        const std::optional<QByteArray> seen = test::Unprivileged::run([&] {
            const QByteArrayList parallel = outcome(scanInParallel(root, 4));
            const QByteArrayList sequential = outcome(scanSequentially(root));
            return parallel == sequential ? parallel.join('\n') : "differs:\n" + parallel.join('\n');
        });
        QVERIFY(seen);
        QVERIFY2(!seen->startsWith("differs"), seen->constData());
        QVERIFY2(seen->contains("/locked: Permission denied"), seen->constData());
    }
}

void tst_ParallelFileScanner::mountPointIsEmpty() {
    ScratchDir dir;
    QVERIFY(dir.makeFile("f", 3) && dir.makeDir("mnt"));
    const test::ScopedMount mounted = test::ScopedMount::tmpfs(dir.filePath("mnt"), "size=1m");
    if (!mounted.isMounted())
        QSKIP("a tmpfs cannot be mounted here (needs root)");
    QVERIFY(writeFile(dir.filePath("mnt/inside"), 1000));

    const SharedContinuation parallel = scanInParallel(dir.path(), 4);
    QVERIFY(parallel.completed());
    QCOMPARE(parallel.completed()->root->size(), quint64(3));
    QCOMPARE(outcome(parallel), outcome(scanSequentially(dir.path())));
}

void tst_ParallelFileScanner::deepChain() {
    // Deeper than PATH_MAX and than any stack would bear if finishing the chain recursed.
    constexpr int Depth = 10'000;
    ScratchDir dir;
    QVERIFY(dir.makeDir("chain"));
    const QByteArray root = dir.filePath("chain");
    // Each two-byte file takes a page of the tmpfs.
    const test::ScopedMount mounted = test::ScopedMount::tmpfs(root, "size=64m");
    int fd = open(root.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int level = 0; level < Depth && fd >= 0; ++level) {
        const int file = openat(fd, "f", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        QVERIFY(file >= 0 && test::Fixtures::fill(file, 2));
        close(file);
        const int child =
            mkdirat(fd, "d", 0755) == 0 ? openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
        close(fd);
        fd = child;
    }
    QVERIFY(fd >= 0);
    close(fd);

    const SharedContinuation parallel = scanInParallel(root, 4);
    QVERIFY(parallel.completed());
    QCOMPARE(parallel.completed()->itemCount, 2 * Depth);
    QCOMPARE(parallel.completed()->root->size(), quint64(2 * Depth));
    QCOMPARE(outcome(parallel), outcome(scanSequentially(root)));
}

void tst_ParallelFileScanner::progress_data() {
    QTest::addColumn<int>("folders");
    QTest::addColumn<int>("filesEach");
    QTest::newRow("400 files in one folder") << 1 << 400;
    QTest::newRow("3,000 files in 60 folders") << 60 << 50;
}

void tst_ParallelFileScanner::progress() {
    QFETCH(int, folders);
    QFETCH(int, filesEach);
    ScratchDir dir;
    for (int folder = 0; folder < folders; ++folder) {
        for (int file = 0; file < filesEach; ++file)
            QVERIFY(dir.makeFile("d" + QByteArray::number(folder) + "/f" + QByteArray::number(file), 1));
    }

    const SharedContinuation parallel = scanInParallel(folders == 1 ? dir.filePath("d0") : dir.path(), 8);
    QVERIFY(parallel.completed());
    const qint64 items = parallel.completed()->itemCount;
    QCOMPARE(items, qint64(folders == 1 ? filesEach : folders * (filesEach + 1)));
    QList<qint64> counts;
    QByteArrayList paths;
    for (const ScanEvent& event : parallel.events) {
        if (const auto* progress = std::get_if<ScanEvent::Progress>(&event.value)) {
            counts << progress->scannedCount;
            paths << progress->currentPath;
            // A regular file of the tree completed the count.
            struct stat status {};
            QVERIFY2(lstat(progress->currentPath.constData(), &status) == 0 && S_ISREG(status.st_mode),
                     progress->currentPath.constData());
            QVERIFY(progress->currentPath.startsWith(dir.path() + '/'));
        }
    }
    // Multiples of 200, rising, never past the final count. Only a regular file reports a count, so
    // a multiple completed by a folder is left out, as the sequential walker does.
    QVERIFY(std::is_sorted(counts.begin(), counts.end()) &&
            std::adjacent_find(counts.begin(), counts.end()) == counts.end());
    for (const qint64 count : counts)
        QVERIFY(count % 200 == 0 && count > 0 && count <= items);
    if (folders == 1) {
        QCOMPARE(counts, (QList<qint64>{200, 400}));
        // One folder is listed by one worker, in listing order: the 200th and the 400th file name
        // the counts they completed.
        QByteArrayList listed;
        DIR* stream = opendir(dir.filePath("d0").constData());
        QVERIFY(stream);
        while (const dirent* entry = readdir(stream)) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                listed << dir.filePath("d0/" + QByteArray(entry->d_name));
        }
        closedir(stream);
        QCOMPARE(paths, (QByteArrayList{listed[199], listed[399]}));
    } else
        QVERIFY(counts.size() >= items / 200 - folders / 10);
}

void tst_ParallelFileScanner::cancellation_data() {
    QTest::addColumn<int>("cancelAfter");
    QTest::newRow("before the root") << 0;
    QTest::newRow("after 20 entries") << 20;
    QTest::newRow("after 1,500 entries") << 1500;
}

void tst_ParallelFileScanner::cancellation() {
    QFETCH(int, cancelAfter);
    ScratchDir dir;
    // 40 folders and 2,400 files make 2,440 entries, more than the largest limit of 1,500, so that
    // work is left when the answer turns to yes.
    for (int folder = 0; folder < 40; ++folder) {
        for (int file = 0; file < 60; ++file)
            QVERIFY(dir.makeFile("d" + QByteArray::number(folder) + "/f" + QByteArray::number(file), 1));
    }

    const SharedContinuation parallel = scanInParallel(dir.path(), 8, cancelAfter);
    // Must come first, as back() on an empty vector is undefined.
    QVERIFY(!parallel.events.empty());
    QVERIFY(std::holds_alternative<ScanEvent::Cancelled>(parallel.events.back().value));
    // Nothing but progress before it, nothing after it, and the stream finished once.
    for (std::size_t i = 0; i + 1 < parallel.events.size(); ++i)
        QVERIFY(std::holds_alternative<ScanEvent::Progress>(parallel.events[i].value));
    // The first question already gets yes, so not even a progress event may precede the
    // cancellation.
    if (cancelAfter == 0)
        QCOMPARE(parallel.events.size(), std::size_t(1));
    QCOMPARE(parallel.finishes, 1);
    // Checked by its own counter because the event list does not show whether an event came before
    // or after finish().
    QCOMPARE(parallel.sentAfterFinish, 0);
    QCOMPARE(parallel.overlappingCalls, 0);
}

void tst_ParallelFileScanner::outOfMemoryEndsTheWalk_data() {
    QTest::addColumn<int>("threads"); // 0 for the sequential walker
    QTest::addColumn<qint64>("spared");
    QTest::addColumn<bool>("onHelper"); // only a worker started by the walk runs out
    QTest::newRow("sequential, before the walk") << 0 << qint64(0) << false;
    QTest::newRow("sequential, in the walk") << 0 << qint64(700) << false;
    QTest::newRow("parallel, before the walk") << 4 << qint64(0) << false;
    QTest::newRow("parallel, in the walk") << 4 << qint64(700) << false;
    QTest::newRow("parallel, on a helper") << 4 << qint64(0) << true;
}

void tst_ParallelFileScanner::outOfMemoryEndsTheWalk() {
    QFETCH(int, threads);
    QFETCH(qint64, spared);
    QFETCH(bool, onHelper);
    ScratchDir dir;
    for (int folder = 0; folder < 40; ++folder) {
        for (int file = 0; file < 60; ++file)
            QVERIFY(dir.makeFile("d" + QByteArray::number(folder) + "/f" + QByteArray::number(file), 1));
    }

    ExhaustingContinuation continuation(spared,
                                        onHelper ? std::optional(std::this_thread::get_id()) : std::nullopt);
    if (threads == 0)
        FileScanner().scan(dir.path(), QLocale::system(), continuation);
    else
        ParallelFileScanner(threads).scan(dir.path(), QLocale::system(), continuation);
    QVERIFY(continuation.hasThrown());
    // Progress up to then, the error as the last event, no tree, and the stream finished once.
    const std::vector<ScanEvent>& events = continuation.kept.events;
    QVERIFY(!events.empty());
    for (std::size_t i = 0; i + 1 < events.size(); ++i)
        QVERIFY(std::holds_alternative<ScanEvent::Progress>(events[i].value));
    const auto* error = std::get_if<ScanEvent::Error>(&events.back().value);
    QVERIFY(error);
    QCOMPARE(error->path, dir.path());
    QCOMPARE(error->message, QStringLiteral("The scan ran out of memory"));
    QCOMPARE(continuation.kept.finishes, 1);
    QCOMPARE(continuation.kept.sentAfterFinish, 0);
    QCOMPARE(continuation.kept.overlappingCalls, 0);
}

void tst_ParallelFileScanner::hardLinksCountedOnce_data() {
    // Paths relative to the scratch folder of the links to one file's data, the first one made as the
    // file; the scan is of "root" only.
    QTest::addColumn<QByteArrayList>("links");
    QTest::newRow("links in one folder") << QByteArrayList{"root/d/b", "root/d/a"};
    QTest::newRow("links across folders") << QByteArrayList{"root/x/f", "root/a/f", "root/other"};
    QTest::newRow("other end outside the scan") << QByteArrayList{"outside/f", "root/in/f"};
    QTest::newRow("a file with three links") << QByteArrayList{"root/c/z", "root/b/y", "root/a/x"};
    // "-" sorts before "/": the whole path decides, not the folder names one by one.
    QTest::newRow("byte order of whole paths") << QByteArrayList{"root/a/f", "root/a-b/f"};
    QByteArrayList many;
    for (int i = 59; i >= 0; --i)
        many << "root/many/l" + QByteArray::number(i).rightJustified(2, '0');
    QTest::newRow("a folder of links, some folded") << many;
}

void tst_ParallelFileScanner::hardLinksCountedOnce() {
    QFETCH(QByteArrayList, links);
    constexpr qint64 Length = 1000;
    ScratchDir dir;
    QVERIFY(dir.makeDir("root") && dir.makeDir("outside"));
    QVERIFY(dir.makeFile(links.first(), Length));
    QByteArrayList inside;
    for (const QByteArray& link : links) {
        if (link != links.first()) {
            QVERIFY(dir.makeDir(link.left(link.lastIndexOf('/'))));
            QCOMPARE(::link(dir.filePath(links.first()).constData(), dir.filePath(link).constData()), 0);
        }
        if (link.startsWith("root/"))
            inside << link.mid(5);
    }
    const QByteArray root = dir.filePath("root");
    const QByteArray carrier = *std::min_element(inside.begin(), inside.end());

    const QByteArrayList sequential = settledTree(scanSequentially(root), root);
    QCOMPARE(settledTree(scanInParallel(root, 4), root), sequential);
    // The data counts once, at the link whose path sorts first; every other link counts 0 and says
    // where its data is counted. A link folded into "N other files" counts there.
    QCOMPARE(sequential.first(), " " + QByteArray::number(Length));
    bool isCarried = false;
    for (const QByteArray& line : sequential) {
        const QByteArray path = line.left(line.indexOf(' ')).mid(1);
        if (!inside.contains(path))
            continue;
        if (path == carrier) {
            QCOMPARE(line, '/' + carrier + ' ' + QByteArray::number(Length));
            isCarried = true;
        } else {
            QCOMPARE(line, '/' + path + " 0 counted at /" + carrier);
        }
    }
    if (!isCarried) {
        const QByteArray folder = '/' + carrier.left(carrier.lastIndexOf('/'));
        QVERIFY2(sequential.contains(folder + "/__consolidated__ " + QByteArray::number(Length)),
                 sequential.join('\n').constData());
    }
}

void tst_ParallelFileScanner::hardLinkedCopiesCountAtTheFirst() {
    // Backups made of hard links: every copy's files are links of the first copy's (which has links
    // of its own among its files), in folders of all sizes, some past the fold into "N other files".
    ScratchDir dir;
    QVERIFY(dir.makeDir("root/c0"));
    const QByteArray root = dir.filePath("root");
    makeRandomTree(root + "/c0", 1);
    for (const char* copy : {"c1", "c2", "c3"})
        QVERIFY(makeLinkedCopy(root + "/c0", root + '/' + copy));

    const QByteArray alone = root + "/c0";
    const QByteArrayList firstAlone = settledTree(scanSequentially(alone), alone);
    const QByteArrayList sequential = settledTree(scanSequentially(root), root);
    // The tree has what is to be shown: links within the first copy, and folded files.
    const auto hasLine = [](const QByteArrayList& lines, const char* part) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const QByteArray& line) { return line.contains(part); });
    };
    QVERIFY(hasLine(firstAlone, " counted at /"));
    QVERIFY(hasLine(sequential, "/c1/") && hasLine(sequential, "/__consolidated__ "));
    for (const int threads : {1, 2, 16}) {
        const SharedContinuation parallel = scanInParallel(root, threads);
        const QByteArrayList settled = settledTree(parallel, root);
        QCOMPARE(settled, sequential);
        // The first copy sorts first: it counts as it does alone, and the other copies count nothing,
        // their files saying where their data is counted.
        QByteArrayList first;
        for (const QByteArray& line : settled) {
            if (line.startsWith("/c0"))
                first << QByteArray(line.mid(3)).replace(" counted at /c0/", " counted at /");
            else if (line.startsWith("/c"))
                QVERIFY2(QRegularExpression("^/c[123]\\S* 0( counted at /c0/.*)?$")
                             .match(QString::fromLatin1(line))
                             .hasMatch(),
                         line.constData());
        }
        QCOMPARE(first, firstAlone);
        // The whole tree counts what the first copy does.
        QCOMPARE(settled.first().mid(settled.first().indexOf(' ')),
                 first.first().mid(first.first().indexOf(' ')));
        // Child lists whose sizes changed are in order again.
        const FileNodePtr tree =
            ScanCoordinator::buildTree(parallel.completed()->root, parallel.completed()->notes);
        std::vector<const FileNode*> pending{tree.get()};
        while (!pending.empty()) {
            const FileNode* node = pending.back();
            pending.pop_back();
            const auto children = node->children();
            QVERIFY(
                std::is_sorted(children.begin(), children.end(),
                               [](const FileNode* a, const FileNode* b) { return a->size() > b->size(); }));
            pending.insert(pending.end(), children.begin(), children.end());
        }
    }
}

void tst_ParallelFileScanner::settledSizesAddUp_data() {
    addWalkerRows();
}

// Hard links in several folders, most of them folded into "N other files" (more than 64 KiB of their
// names in "big"), their data carried at "a/d" and "a/e". Once the tree is complete the root counts
// each file's data once, every folder is the sum of its children, and children are largest first,
// equal sizes in listing order with the other-files node last: in "x" and "big" the links, listed
// among empty files, and the other-files node all end at 0 bytes, and so do in "x" a folder holding
// a link ("x/sub") and an empty one ("x/empty"), listed among them.
void tst_ParallelFileScanner::settledSizesAddUp() {
    QFETCH(int, threads);
    constexpr qint64 Block = 4096;
    ScratchDir dir;
    QVERIFY(dir.makeDir("root/a") && dir.makeDir("root/x/sub") && dir.makeDir("root/x/empty") &&
            dir.makeDir("root/big") && dir.makeDir("root/deep/inner"));
    const QByteArray root = dir.filePath("root");
    const auto linkTo = [&](const char* data, const QByteArray& at) {
        return link((root + data).constData(), (root + at).constData()) == 0;
    };
    QVERIFY(writeFile(root + "/a/d", Block) && writeFile(root + "/a/e", 2 * Block));
    QVERIFY(writeFile(root + "/x/p", 4 * Block) && writeFile(root + "/big/p", 5 * Block) &&
            writeFile(root + "/deep/inner/p", 6 * Block));
    for (int i = 0; i < 40; ++i)
        QVERIFY(writeFile(root + "/x/e" + QByteArray::number(i), 0));
    for (int i = 0; i < 20; ++i)
        QVERIFY(linkTo("/a/d", "/x/l" + QByteArray::number(i)));
    for (int i = 0; i < 450; ++i)
        QVERIFY(linkTo("/a/e", "/big/" + QByteArray(196, 'n') + QByteArray::number(1000 + i)));
    QVERIFY(linkTo("/a/d", "/deep/inner/l") && linkTo("/a/e", "/top") && linkTo("/a/d", "/x/sub/l"));

    const SharedContinuation result = scanWith(root, threads);
    QVERIFY(result.completed());
    const FileNodePtr tree = ScanCoordinator::buildTree(result.completed()->root, result.completed()->notes);
    QCOMPARE(tree->size(), test::Fixtures::regularFileBytes(root).value_or(0));
    QCOMPARE(tree->size(), quint64(18 * Block));
    int folded = 0;
    std::vector<const FileNode*> pending{tree.get()};
    while (!pending.empty()) {
        const FileNode* folder = pending.back();
        pending.pop_back();
        const QList<QByteArray> listed = test::listing(folder->path());
        quint64 sum = 0;
        const FileNode* previous = nullptr;
        for (const FileNode* child : folder->children()) {
            sum += child->size();
            if (child->isDirectory())
                pending.push_back(child);
            folded += child->isConsolidated() ? int(child->fileCount()) : 0;
            const qsizetype place = child->isConsolidated() ? listed.size() : listed.indexOf(child->name());
            QVERIFY2(place >= 0, child->path().constData());
            if (previous) {
                const qsizetype previousPlace =
                    previous->isConsolidated() ? listed.size() : listed.indexOf(previous->name());
                QVERIFY2(previous->size() > child->size() ||
                             (previous->size() == child->size() && previousPlace < place),
                         child->path().constData());
            }
            previous = child;
        }
        QVERIFY2(folder->size() == sum, folder->path().constData());
    }
    QCOMPARE(folded, 11 + 401);
}

// "x/sub" is listed in full, its 300 links to the data of "z" written (the first 50 as files, the
// rest folded), then "x" turns unsearchable and is dropped with everything below it: "z" carries its
// data, though the dropped links' paths sort first. The sequential walk enters a folder as it lists
// it, so "sub" is done while "x" is still being listed; the change comes at the progress report
// inside "sub".
void tst_ParallelFileScanner::linksOfADroppedFolderCarryNothing() {
#ifdef __SANITIZE_THREAD__
    QSKIP("ThreadSanitizer cannot start the tree's completion threads in the forked unprivileged child");
#endif
    constexpr qint64 Length = 4096;
    ScratchDir dir;
    // Named so that the dropped links' paths sort first, also as far up as their parents were written.
    const QByteArray root = dir.filePath("top");
    QVERIFY(dir.makeDir("top/x/sub") && writeFile(root + "/z", Length));
    for (int i = 0; i < 300; ++i)
        QCOMPARE(link((root + "/z").constData(), (root + "/x/sub/l" + QByteArray::number(i)).constData()), 0);
    // An entry after "sub" that needs a status, so that the listing of "x" goes on after it.
    for (int i = 0; i < 20 || test::listing(root + "/x").constLast() == "sub"; ++i)
        QVERIFY(writeFile(root + "/x/f" + QByteArray::number(i), 0));
    QVERIFY(test::Unprivileged::handOver(root + "/x"));

    const std::optional<QByteArray> seen = test::Unprivileged::run([&] {
        ChangingContinuation continuation([&] { chmod((root + "/x").constData(), 0600); });
        FileScanner().scan(root, QLocale::system(), continuation);
        return (outcome(continuation.kept) + settledTree(continuation.kept, root)).join('\n');
    });
    QVERIFY(seen);
    QVERIFY2(seen->contains("\nerror " + root + "/x: Permission denied\n"), seen->constData());
    QVERIFY2(seen->endsWith("\n " + QByteArray::number(Length) + "\n/z " + QByteArray::number(Length)),
             seen->constData());
}

void tst_ParallelFileScanner::sparseFilesCountWhatTheyOccupy_data() {
    QTest::addColumn<qint64>("length");
    QTest::addColumn<qint64>("written");   // bytes written at the start
    QTest::addColumn<bool>("isAllocated"); // the whole length allocated without writing it
    QTest::addColumn<bool>("isLinked");    // also reached as "g"
    QTest::addColumn<QByteArrayList>("expected");
    constexpr qint64 Length = 1 << 20;
    const QByteArray length = QByteArray::number(Length);
    QTest::newRow("allocated") << Length << qint64(0) << true << false << QByteArrayList{"/f " + length};
    QTest::newRow("sparse") << Length << qint64(0) << false << false
                            << QByteArrayList{"/f 0 length " + length};
    QTest::newRow("partly written") << Length << qint64(8192) << false << false
                                    << QByteArrayList{"/f 8192 length " + length};
    // The link that does not carry the size says where it is counted, not its length.
    QTest::newRow("partly written, two links")
        << Length << qint64(8192) << false << true
        << QByteArrayList{"/f 8192 length " + length, "/g 0 counted at /f"};
    // Past what 32 bits hold: a sparse file costs nothing.
    constexpr qint64 Huge = (qint64(5) << 30) + 3;
    QTest::newRow("partly written, past 4 GiB")
        << Huge << qint64(8192) << false << false
        << QByteArrayList{"/f 8192 length " + QByteArray::number(Huge)};
}

void tst_ParallelFileScanner::sparseFilesCountWhatTheyOccupy() {
    QFETCH(qint64, length);
    QFETCH(qint64, written);
    QFETCH(bool, isAllocated);
    QFETCH(bool, isLinked);
    QFETCH(QByteArrayList, expected);
    ScratchDir dir;
    const QByteArray path = dir.filePath("f");
    const int fd = open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    QVERIFY(fd >= 0);
    const QByteArray bytes(written, 'x');
    const bool made = write(fd, bytes.constData(), std::size_t(written)) == written &&
                      (isAllocated ? fallocate(fd, 0, 0, length) == 0 : ftruncate(fd, length) == 0) &&
                      fsync(fd) == 0;
    close(fd);
    QVERIFY(made);
    if (isLinked)
        QCOMPARE(link(path.constData(), dir.filePath("g").constData()), 0);

    const QByteArrayList sequential = settledTree(scanSequentially(dir.path()), dir.path());
    QCOMPARE(settledTree(scanInParallel(dir.path(), 4), dir.path()), sequential);
    QCOMPARE(sequential.mid(1), expected);
}

void tst_ParallelFileScanner::nodesKeepTheInodesTheWalkSaw_data() {
    addWalkerRows();
}

// What the trash checks an item against: every node's inode and the tree's device are what lstat says
// of its path, for each kind of node and wherever the node keeps its inode.
void tst_ParallelFileScanner::nodesKeepTheInodesTheWalkSaw() {
    QFETCH(int, threads);
    ScratchDir dir;
    QVERIFY(dir.makeDir("root/empty") && dir.makeDir("root/full/deeper") && dir.makeDir("root/many"));
    QVERIFY(dir.makeFile("root/plain", 10) && dir.makeFile("root/full/deeper/inner", 3));
    QVERIFY(dir.makeFile(QByteArray("root/caf\xe9"), 4));
    for (int i = 0; i < DirectoryContents::MaxRecords + 5; ++i)
        QVERIFY(dir.makeFile("root/many/f" + QByteArray::number(i), i + 1));
    const QByteArray root = dir.filePath("root");
    const int fd = open((root + "/sparse").constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    QVERIFY(fd >= 0);
    const bool isSparse = ftruncate(fd, 1 << 20) == 0;
    close(fd);
    QVERIFY(isSparse);
    QCOMPARE(symlink("plain", (root + "/link").constData()), 0);
    QCOMPARE(symlink("/nonexistent", (root + "/dangling").constData()), 0);
    QCOMPARE(link((root + "/plain").constData(), (root + "/full/hard").constData()), 0);

    const SharedContinuation result = scanWith(root, threads);
    QVERIFY(result.completed());
    const FileNodePtr tree = ScanCoordinator::buildTree(result.completed()->root, result.completed()->notes);
    struct stat rootStatus {};
    QCOMPARE(lstat(root.constData(), &rootStatus), 0);
    QCOMPARE(tree->tree().device(), quint64(rootStatus.st_dev));
    int kinds = 0;
    bool hasLength = false;
    std::vector<const FileNode*> pending{tree.get()};
    while (!pending.empty()) {
        const FileNode* node = pending.back();
        pending.pop_back();
        for (const FileNode* child : node->children())
            pending.push_back(child);
        ++kinds;
        if (node->isConsolidated()) {
            QCOMPARE(node->inode(), quint64(0));
            continue;
        }
        hasLength = hasLength || tree->tree().sizeReason(*node).value_or(FileTree::SizeReason{}).length;
        struct stat status {};
        QVERIFY2(lstat(node->path().constData(), &status) == 0, node->path().constData());
        QVERIFY2(node->inode() == quint64(status.st_ino), node->path().constData());
    }
    QCOMPARE(kinds, 63); // 5 folders, 7 files and links, 50 files of "many" and its other files
    // The sparse file keeps its length beside its inode.
    QVERIFY(hasLength);
}

void tst_ParallelFileScanner::pseudoFileSystemsCountNothing_data() {
    QTest::addColumn<QByteArray>("root");
    // Attributes of the kernel's memory manager: sysfs shows each as a file of 4096 bytes. (Below
    // /proc almost every file shows as empty; /proc/kcore, as large as the address space, would count.)
    QTest::newRow("sysfs") << QByteArray("/sys/kernel/mm");
}

void tst_ParallelFileScanner::pseudoFileSystemsCountNothing() {
    QFETCH(QByteArray, root);
    if (access(root.constData(), R_OK | X_OK) != 0)
        QSKIP("this kernel shows no such folder");
    const SharedContinuation parallel = scanInParallel(root, 4);
    QVERIFY(parallel.completed());
    const TransferNode tree = test::recordOf(*parallel.completed()->root);
    QVERIFY(!tree.children.empty());
    QCOMPARE(tree.size, quint64(0));
    QCOMPARE(settledTree(parallel, root), settledTree(scanSequentially(root), root));
}

void tst_ParallelFileScanner::foldedEmptyFilesAreCounted_data() {
    QTest::addColumn<int>("emptyFiles");
    QTest::addColumn<int>("fullFiles"); // of 1000 bytes each
    QTest::newRow("500 empty files") << 500 << 0;
    QTest::newRow("500 empty and 3 full") << 500 << 3;
    QTest::newRow("51 empty") << 51 << 0;
}

// Extra files whose lengths sum to 0 leave no "N other files" node, and are counted all the same:
// in the folder, above it and at the root, by both walkers.
void tst_ParallelFileScanner::foldedEmptyFilesAreCounted() {
    QFETCH(int, emptyFiles);
    QFETCH(int, fullFiles);
    ScratchDir dir;
    QVERIFY(dir.makeDir("top/sub"));
    for (int i = 0; i < emptyFiles; ++i)
        QVERIFY(dir.makeFile("top/sub/e" + QByteArray::number(i)));
    for (int i = 0; i < fullFiles; ++i)
        QVERIFY(dir.makeFile("top/sub/f" + QByteArray::number(i), 1000));
    QVERIFY(dir.makeFile("one", 1));
    const qint64 inSub = emptyFiles + fullFiles;
    for (const SharedContinuation& result : {scanSequentially(dir.path()), scanInParallel(dir.path(), 4)}) {
        QVERIFY(result.completed());
        const FileNodePtr tree =
            ScanCoordinator::buildTree(result.completed()->root, result.completed()->notes);
        const FileNode* top = nullptr;
        for (const FileNode* child : tree->children())
            if (child->nameView() == "top")
                top = child;
        QVERIFY(top && top->children().size() == 1);
        const FileNode* sub = top->children()[0];
        QCOMPARE(sub->fileCount(), inSub);
        QCOMPARE(top->fileCount(), inSub);
        QCOMPARE(tree->fileCount(), inSub + 1);
        QCOMPARE(tree->directoryCount(), qint64(3));
        QCOMPARE(sub->size(), quint64(1000 * fullFiles));
    }
}

QTEST_GUILESS_MAIN(tst_ParallelFileScanner)
#include "tst_ParallelFileScanner.moc"
