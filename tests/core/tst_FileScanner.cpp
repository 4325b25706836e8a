/*
 * Builds directory trees on disk, runs FileScanner over them and checks the events it sends, the
 * tree it completes with and how it ends. Tests call scan(), which returns a RecordingContinuation
 * holding the events in order of arrival, the completed tree turned into TransferNode records, and
 * the number of finishes. Which files keep a record of their own depends on the order in which the
 * directory lists its entries, so several tests first read that order with listing() and derive
 * their expectations from it. Other expectations are written out as text, or come from
 * ReferenceScan, an independent nftw walk over the same tree.
 */
#include "TransferNode.h"
#include "model/FileNode.h"
#include "model/FilePath.h"
#include "scan/FileScanner.h"
#include "scan/ScanContinuation.h"
#include "scan/ScanCoordinator.h"
#include "scan/ScanEvent.h"

#include "RawEntries.h"
#include "ScratchDir.h"
#include "TestTree.h"
#include "Unprivileged.h"

#include <QHash>
#include <QLocale>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTest>

#include <fcntl.h>
#include <ftw.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>

using namespace orvane;
using orvane::test::listing;
using orvane::test::ScratchDir;
using orvane::test::writeFile;

namespace {

// Keeps a scan's events in order; from the (cancelAfter + 1)-th check on it reports cancellation.
class RecordingContinuation final : public ScanContinuation {
public:
    explicit RecordingContinuation(qint64 cancelAfter = -1) : m_cancelAfter(cancelAfter) {}

    // A negative m_cancelAfter stops the test before the counter is touched, so such a scan is
    // never cancelled. With 0 the very first check already reports it, since 1 > 0.
    bool isCancelled() const override { return m_cancelAfter >= 0 && ++m_checks > m_cancelAfter; }
    void send(ScanEvent&& event) override {
        // A late event is counted and still recorded, so a test can state the rule itself by
        // comparing the count with 0.
        if (finishes > 0)
            ++sentAfterFinish;
        // The pointer refers into the event, so the tree has to be converted before the event is
        // moved away below.
        if (const auto* completed = std::get_if<ScanEvent::Completed>(&event.value))
            record = test::recordOf(*completed->root);
        events.push_back(std::move(event));
    }
    // Counted instead of flagged, so that a second call shows up as 2.
    void finish() override { ++finishes; }

    // Looks at the last event alone. A non-null result therefore also says that nothing was sent
    // after the tree, and a cancelled or failed scan gives null. The pointer refers into `events`
    // and lives no longer than this object.
    const ScanEvent::Completed* completed() const {
        return events.empty() ? nullptr : std::get_if<ScanEvent::Completed>(&events.back().value);
    }

    std::vector<ScanEvent> events;
    // What the completed walk wrote, as records.
    std::optional<TransferNode> record;
    int finishes = 0;
    int sentAfterFinish = 0;

private:
    qint64 m_cancelAfter;
    mutable qint64 m_checks = 0;
};

// The tests read the result as soon as this returns, so they rely on the scan having sent
// everything by then. The system locale is also the one ReferenceScan formats its counts with, so
// the "N other files" names of both trees can match.
RecordingContinuation scan(const QByteArray& path, qint64 cancelAfter = -1) {
    RecordingContinuation continuation(cancelAfter);
    FileScanner().scan(path, QLocale::system(), continuation);
    return continuation;
}

// Records carry names; paths follow from the root's.
void describe(const TransferNode& node, int depth, bool withTimes, QByteArray& out) {
    // Two spaces per level: a file "a" of 10 bytes directly below the root gives "  a size=10".
    out += QByteArray(depth * 2, ' ') + node.name + (node.isDirectory ? "/" : "") +
           " size=" + QByteArray::number(node.size);
    if (node.isRestricted)
        out += " restricted";
    if (node.isConsolidated)
        out += " consolidated";
    // Neighbouring doubles near today's timestamps lie about 2.4e-7 s apart, so nine decimals
    // print different times differently. The "-" keeps an unknown time apart from time 0.
    if (withTimes)
        out += " mtime=" + (node.lastModified ? QByteArray::number(*node.lastModified, 'f', 9) : "-");
    out += '\n';
    // Goes one call deeper per level of the tree. The 10,000 levels of deepChain are followed with
    // a loop instead.
    for (const TransferNode& child : node.children)
        describe(child, depth + 1, withTimes, out);
}

QByteArray describe(const TransferNode& node, bool withTimes = false) {
    QByteArray out;
    describe(node, 0, withTimes, out);
    return out;
}

// One line per event; a completed event is followed by its tree.
QByteArray describe(const std::vector<ScanEvent>& events) {
    // The tree is printed without modification times, so the expected text does not depend on when
    // the test ran.
    QByteArray out;
    for (const ScanEvent& event : events) {
        if (const auto* progress = std::get_if<ScanEvent::Progress>(&event.value))
            out +=
                "progress " + QByteArray::number(progress->scannedCount) + ' ' + progress->currentPath + '\n';
        else if (const auto* error = std::get_if<ScanEvent::Error>(&event.value))
            out += "error " + error->path + ": " + error->message.toUtf8() + '\n';
        else if (std::holds_alternative<ScanEvent::Cancelled>(event.value))
            out += "cancelled\n";
        else if (const auto* completed = std::get_if<ScanEvent::Completed>(&event.value))
            out += "completed items=" + QByteArray::number(completed->itemCount) + " at " +
                   completed->rootPath + '\n' + describe(test::recordOf(*completed->root));
    }
    return out;
}

// The kinds of the events, in order ("progress 200" keeps its count).
QByteArrayList eventKinds(const std::vector<ScanEvent>& events) {
    // Whatever is not progress, an error or a cancellation is listed as "completed".
    QByteArrayList kinds;
    for (const ScanEvent& event : events) {
        if (const auto* progress = std::get_if<ScanEvent::Progress>(&event.value))
            kinds << "progress " + QByteArray::number(progress->scannedCount);
        else if (std::holds_alternative<ScanEvent::Error>(event.value))
            kinds << "error";
        else if (std::holds_alternative<ScanEvent::Cancelled>(event.value))
            kinds << "cancelled";
        else
            kinds << "completed";
    }
    return kinds;
}

bool isLargestFirst(const std::vector<TransferNode>& children) {
    // The comparison is strict, so children of equal size may stand in either order.
    return std::is_sorted(children.begin(), children.end(),
                          [](const TransferNode& a, const TransferNode& b) { return a.size > b.size; });
}

// Compares raw bytes, so names that are not UTF-8 can be looked up too. Returns the first match,
// or null if there is none; the pointer refers into `parent` and must not outlive it.
const TransferNode* childNamed(const TransferNode& parent, QByteArrayView name) {
    for (const TransferNode& child : parent.children) {
        if (child.name == name)
            return &child;
    }
    return nullptr;
}

enum class EntryKind { File, Symlink };

// Creates entries of `directory` so that they are listed in the order of `kinds`: probe files are
// created, listed and removed, and the real entries then take the probes' names in listed order. A
// file system that lists by name hash or by creation order lists them so again. Returns the names
// in listing order; files get sizes 1, 2, 3... in that order.
QByteArrayList createListedInOrder(const QByteArray& directory, const QList<EntryKind>& kinds) {
    // If e0, e1 and e2 are listed as e2, e0, e1, the entry for kinds[0] is created under the name
    // e2, and so on.
    for (int i = 0; i < kinds.size(); ++i)
        writeFile(directory + "/e" + QByteArray::number(i), 0);
    const QByteArrayList names = listing(directory);
    // The probes have to go before the real entries are made, because symlink() fails on a name
    // that exists.
    for (const QByteArray& name : names)
        unlink((directory + '/' + name).constData());
    for (int i = 0; i < names.size(); ++i) {
        const QByteArray path = directory + '/' + names[i];
        // The size is the position among all entries, links included: after 10 links the first
        // file gets 11 bytes. linksAndFiles relies on this when it adds up the folded sizes.
        if (kinds[i] == EntryKind::File)
            writeFile(path, i + 1);
        else
            symlink("elsewhere", path.constData());
    }
    return names;
}

// Makes a chain of `depth` folders named "d" below `root` and a file of `size` bytes at its end,
// working on descriptors because the chain's paths are longer than PATH_MAX.
bool makeChain(const QByteArray& root, int depth, qint64 size) {
    int fd = open(root.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A failed step leaves fd at -1, which ends the loop and makes the function return false.
    for (int level = 0; level < depth && fd >= 0; ++level) {
        const int child =
            mkdirat(fd, "d", 0755) == 0 ? openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
        // The parent is closed as soon as its child is open, so at most two of the chain's
        // descriptors are open at once, whatever the depth.
        close(fd);
        fd = child;
    }
    if (fd < 0)
        return false;
    // `fd` now stands for the deepest folder, so the leaf needs no path beyond its own name.
    const int file = openat(fd, "leaf", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    const bool made = file >= 0 && test::Fixtures::fill(file, size);
    if (file >= 0)
        close(file);
    close(fd);
    return made;
}

// The straightforward reading of the scan rules, for comparison: nftw's post-order walk, with the
// records of each directory kept in tables keyed by path.
class ReferenceScan final {
public:
    static std::optional<TransferNode> run(const QByteArray& root) {
        ReferenceScan scan(root);
        // nftw passes no user data to its callback, so visit() finds the running scan through this
        // static pointer. Two runs must therefore not overlap.
        s_current = &scan;
        // FTW_PHYS reports links instead of following them, FTW_MOUNT stays on the root's file
        // system, and FTW_DEPTH visits a directory after its contents, which visit() needs to
        // close a directory's tables.
        nftw(root.constData(), &ReferenceScan::visit, 64, FTW_PHYS | FTW_MOUNT | FTW_DEPTH);
        s_current = nullptr;
        return std::move(scan.m_result);
    }

private:
    explicit ReferenceScan(const QByteArray& root) : m_root(root) {}

    static int visit(const char* rawPath, const struct stat* status, int flag, FTW* position) {
        ReferenceScan& scan = *s_current;
        const QByteArray path(rawPath);
        // `base` is the offset of the last component: for "/t/sub/b" it is 7, which leaves "b".
        const QByteArray name = path.mid(position->base);
        const QByteArray parent = FilePath::parentPath(path);
        const double modified = double(status->st_mtim.tv_sec) + double(status->st_mtim.tv_nsec) / 1e9;
        // nftw reports pipes and sockets as FTW_F as well; the mode check keeps them out of the
        // tree.
        if (flag == FTW_F && S_ISREG(status->st_mode)) {
            std::vector<TransferNode>& siblings = scan.m_pending[parent];
            // Links count towards the 50 records but subfolders do not. With 10 links listed
            // before 45 files, 40 files get records and the last 5 are folded.
            const auto records = std::count_if(siblings.begin(), siblings.end(),
                                               [](const TransferNode& node) { return !node.isDirectory; });
            if (records < 50) {
                siblings.emplace_back(name, false, quint64(status->st_size)).lastModified = modified;
            } else {
                // A folded file leaves only its bytes and a count with its folder; its name and
                // time are dropped.
                scan.m_otherSize[parent] += quint64(status->st_size);
                scan.m_otherCount[parent] += 1;
            }
        } else if (flag == FTW_SL || flag == FTW_SLN) {
            // A link gets a record even when 50 are already there, with size 0 and no modification
            // time.
            scan.m_pending[parent].emplace_back(name, false, 0);
        } else if (flag == FTW_DP) {
            // Everything below this directory has been visited by now, so its list is complete.
            // take() also removes it from the table.
            std::vector<TransferNode> children = scan.m_pending.take(path);
            // The test is on the bytes, not on the count: ten folded files that are all empty
            // leave no consolidated record.
            if (scan.m_otherSize.value(path) != 0)
                children
                    .emplace_back(QLocale::system().toString(scan.m_otherCount.value(path)).toUtf8() +
                                      " other files",
                                  false, scan.m_otherSize.value(path))
                    .isConsolidated = true;
            // Summed after the consolidated record was added, so the folder's size includes the
            // folded files.
            quint64 size = 0;
            for (const TransferNode& child : children)
                size += child.size;
            // The stable sort keeps children of equal size in listing order, with the consolidated
            // record behind its equals. The text comparison in matchesReference depends on that
            // order.
            std::stable_sort(children.begin(), children.end(),
                             [](const TransferNode& a, const TransferNode& b) { return a.size > b.size; });
            TransferNode record(name, true, size, std::move(children));
            record.lastModified = modified;
            // The root is visited last. It has no parent list to join, so its record becomes the
            // result. The paths must be equal byte for byte, so the root has to be given without a
            // trailing slash.
            if (path == scan.m_root) {
                scan.m_result = std::move(record);
            } else {
                scan.m_pending[parent].push_back(std::move(record));
            }
        }
        // Zero tells nftw to go on; any other value would end the walk early. Entries with other
        // flags, such as unreadable directories, add nothing.
        return 0;
    }

    static inline ReferenceScan* s_current = nullptr;
    QByteArray m_root;
    // Records of the children seen so far, under the path of their folder, in visiting order until
    // FTW_DP sorts them.
    QHash<QByteArray, std::vector<TransferNode>> m_pending;
    // Bytes and number of the files beyond the limit, under the path of their folder. A folder
    // without such files has no entry, and value() then gives 0.
    QHash<QByteArray, quint64> m_otherSize;
    QHash<QByteArray, qint64> m_otherCount;
    std::optional<TransferNode> m_result;
};

// A random tree: up to four levels of folders, some holding more than 50 files, empty files, links,
// hard links and names that are not UTF-8.
void makeRandomTree(const QByteArray& root, quint32 seed) {
    // A fixed seed repeats the same names, sizes and links, so a failing row can be run again.
    QRandomGenerator random(seed);
    std::vector<std::pair<QByteArray, int>> folders{{root, 0}};
    QByteArrayList files;
    // The list grows while it is walked and serves as a queue. An index stays valid when
    // emplace_back() reallocates the vector, where an iterator would not.
    for (std::size_t i = 0; i < folders.size(); ++i) {
        // Copies, not references: the folders appended at the end of this round may move the
        // vector's elements.
        const auto [folder, depth] = folders[i];
        // About one folder in six gets 45 to 74 files, on both sides of the limit of 50; the
        // others get 0 to 11.
        const int fileCount = random.bounded(6) == 0 ? 45 + int(random.bounded(30)) : int(random.bounded(12));
        for (int f = 0; f < fileCount; ++f) {
            QByteArray path = folder + "/f" + QByteArray::number(f);
            // The byte 0xff never occurs in UTF-8, so such a name cannot pass through a text
            // conversion unchanged.
            if (random.bounded(8) == 0)
                path += "\xe9\xff";
            writeFile(path, random.bounded(4) == 0 ? 0 : random.bounded(1 << 20));
            files << path;
        }
        for (int l = int(random.bounded(3)); l > 0; --l)
            symlink("../elsewhere", (folder + "/l" + QByteArray::number(l)).constData());
        // The target may be any file made so far, often one in another folder, so the same inode
        // is met at several paths.
        if (!files.isEmpty() && random.bounded(3) == 0)
            link(files[random.bounded(int(files.size()))].constData(), (folder + "/hard").constData());
        // Folders at depths 0 to 3 get up to three subfolders and those at depth 4 none, which
        // bounds the tree.
        for (int d = depth < 4 ? int(random.bounded(4)) : 0; d > 0; --d) {
            const QByteArray path = folder + "/d" + QByteArray::number(d);
            mkdir(path.constData(), 0755);
            folders.emplace_back(path, depth + 1);
        }
    }
}

// The tree's nodes as sorted lines with paths relative to the root, for comparing trees whose sibling
// order depends on the listing.
QByteArrayList flatten(const TransferNode& root) {
    QByteArrayList lines;
    // An explicit stack replaces recursion. The order of the visits does not matter because the
    // lines are sorted at the end. The root's path is empty, so its own line starts with "/".
    std::vector<std::pair<const TransferNode*, QByteArray>> pending{{&root, QByteArray()}};
    while (!pending.empty()) {
        // Copied out before pop_back() destroys the element.
        const auto [node, path] = pending.back();
        pending.pop_back();
        lines << path + (node->isDirectory ? "/" : "") + " size=" + QByteArray::number(node->size) +
                     (node->isRestricted ? " restricted" : "");
        for (const TransferNode& child : node->children)
            pending.emplace_back(&child, path + '/' + child.name);
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the test of
// the same name, which then runs once per row and reads it with QFETCH.
class tst_FileScanner : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void smallTree();
    void fiftyRule_data();
    void fiftyRule();
    void linksAndFiles_data();
    void linksAndFiles();
    void progress_data();
    void progress();
    void cancellation_data();
    void cancellation();
    void endsWithoutTree_data();
    void endsWithoutTree();
    void rootGivenWithTrailingSlash();
    void nameThatIsNotUtf8();
    void restrictedFolders_data();
    void restrictedFolders();
    void mountPointIsEmpty();
    void deepChain();
    void matchesReference_data();
    void matchesReference();
};

void tst_FileScanner::smallTree() {
    // a 10, empty/, sub/ (b 5, link l, hard link a-again to a), a pipe and a socket: the special files
    // count nothing, the hard link counts its full length again.
    ScratchDir dir;
    QVERIFY(dir.makeFile("a", 10) && dir.makeDir("empty") && dir.makeFile("sub/b", 5));
    QCOMPARE(symlink("../a", dir.filePath("sub/l").constData()), 0);
    QCOMPARE(link(dir.filePath("a").constData(), dir.filePath("sub/a-again").constData()), 0);
    QCOMPARE(mkfifo(dir.filePath("pipe").constData(), 0644), 0);
    const int socketFd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address is zeroed and one byte is left over, so the path stays terminated.
    std::strncpy(address.sun_path, dir.filePath("socket").constData(), sizeof address.sun_path - 1);
    // Binding creates the socket's entry in the folder, and the entry remains after the descriptor
    // is closed.
    QCOMPARE(bind(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    close(socketFd);

    const RecordingContinuation result = scan(dir.path());
    QCOMPARE(result.finishes, 1);
    QCOMPARE(result.sentAfterFinish, 0);
    const QByteArray r = dir.path();
    // The six items are sub, a-again, b, l, a and empty; neither the root nor the special files
    // count. sub holds 10 + 5 + 0 = 15 and the root 15 + 10 + 0 = 25. No two siblings have the
    // same size, so this order holds whatever the listing order is.
    const QByteArray expected = "completed items=6 at " + r + "\n" + FilePath::lastComponent(r) +
                                "/ size=25\n" + "  sub/ size=15\n" + "    a-again size=10\n" +
                                "    b size=5\n" + "    l size=0\n" + "  a size=10\n" + "  empty/ size=0\n";
    QCOMPARE(describe(result.events), expected);

    // Files and folders carry their modification time, links none.
    const TransferNode& root = *result.record;
    struct stat status {};
    QCOMPARE(lstat(dir.filePath("sub/b").constData(), &status), 0);
    const TransferNode* sub = childNamed(root, "sub");
    QCOMPARE(childNamed(*sub, "b")->lastModified,
             double(status.st_mtim.tv_sec) + double(status.st_mtim.tv_nsec) / 1e9);
    QVERIFY(sub->lastModified && root.lastModified && childNamed(root, "empty")->lastModified);
    QVERIFY(!childNamed(*sub, "l")->lastModified);
}

void tst_FileScanner::fiftyRule_data() {
    QTest::addColumn<int>("files");
    QTest::addColumn<bool>("extrasEmpty");
    QTest::addColumn<QByteArray>("consolidatedName");
    QTest::newRow("50 files") << 50 << false << QByteArray();
    QTest::newRow("51 files") << 51 << false << QByteArray("1 other files");
    // 1284 - 50 = 1234 files are folded, and the name carries the count with a group separator.
    QTest::newRow("1,234 extra files") << 1284 << false << QByteArray("1,234 other files");
    // The ten files beyond the limit add up to 0 bytes, so no consolidated record is expected.
    QTest::newRow("extra files all empty") << 60 << true << QByteArray();
}

void tst_FileScanner::fiftyRule() {
    QFETCH(int, files);
    QFETCH(bool, extrasEmpty);
    QFETCH(QByteArray, consolidatedName);
    ScratchDir dir;
    // Created empty at first, because the sizes can be given out only once the listing order is
    // known.
    for (int i = 0; i < files; ++i)
        QVERIFY(writeFile(dir.filePath("f" + QByteArray::number(i)), 0));
    // Which files keep records depends on the listing order only; sizes are given in that order.
    const QByteArrayList names = listing(dir.path());
    QCOMPARE(names.size(), files);
    QSet<QByteArray> keptNames;
    quint64 keptSize = 0;
    quint64 extraSize = 0;
    for (int i = 0; i < files; ++i) {
        // Position i gets i + 1 bytes. With 51 files the kept ones hold 1 + ... + 50 = 1275 bytes
        // and the folded one 51, so the root must come to 1326.
        const qint64 size = extrasEmpty && i >= 50 ? 0 : i + 1;
        QVERIFY(writeFile(dir.filePath(names[i]), size));
        if (i < 50) {
            keptNames << names[i];
            keptSize += quint64(size);
        } else {
            extraSize += quint64(size);
        }
    }

    const RecordingContinuation result = scan(dir.path());
    QVERIFY(result.completed());
    const TransferNode& root = *result.record;
    QCOMPARE(root.size, keptSize + extraSize);
    QVERIFY(isLargestFirst(root.children));
    QSet<QByteArray> recordNames;
    const TransferNode* consolidated = nullptr;
    for (const TransferNode& child : root.children) {
        if (child.isConsolidated)
            consolidated = &child;
        else
            recordNames << child.name;
    }
    // Equal sets mean that precisely the first 50 listed files have records and no folded name has
    // slipped in.
    QCOMPARE(recordNames, keptNames);
    // An empty expected name stands for "no consolidated record", and the remaining checks do not
    // apply.
    if (consolidatedName.isEmpty()) {
        QVERIFY(!consolidated);
        return;
    }
    QVERIFY(consolidated);
    QCOMPARE(consolidated->name, consolidatedName);
    QCOMPARE(consolidated->size, extraSize);
    QVERIFY(!consolidated->isDirectory && !consolidated->lastModified);
    // Converted, it stands at its folder's path followed by "/__consolidated__".
    const FileNodePtr tree = ScanCoordinator::buildTree(result.completed()->root);
    const auto children = tree->children();
    const auto converted = std::find_if(children.begin(), children.end(),
                                        [](const FileNode* child) { return child->isConsolidated(); });
    QVERIFY(converted != children.end());
    QCOMPARE((*converted)->path(), dir.path() + "/__consolidated__");
}

void tst_FileScanner::linksAndFiles_data() {
    QTest::addColumn<int>("links");
    QTest::addColumn<int>("files");
    QTest::addColumn<bool>("linksFirst");
    QTest::addColumn<int>("keptFiles");
    // The links take 10 of the 50 places, leaving 40 for files; the other 5 files are folded.
    QTest::newRow("10 links before 45 files") << 10 << 45 << true << 40;
    // All 45 files come before the limit is reached. The links then bring the folder to 55
    // records, since links are never folded.
    QTest::newRow("10 links after 45 files") << 10 << 45 << false << 45;
    // The links alone pass the limit, so no file gets a record.
    QTest::newRow("55 links before 5 files") << 55 << 5 << true << 0;
}

void tst_FileScanner::linksAndFiles() {
    QFETCH(int, links);
    QFETCH(int, files);
    QFETCH(bool, linksFirst);
    QFETCH(int, keptFiles);
    ScratchDir dir;
    QList<EntryKind> kinds =
        QList<EntryKind>(links, EntryKind::Symlink) + QList<EntryKind>(files, EntryKind::File);
    // Both kinds form one block each, so reversing the list puts the files first.
    if (!linksFirst)
        std::reverse(kinds.begin(), kinds.end());
    const QByteArrayList names = createListedInOrder(dir.path(), kinds);
    // The checks below pair names[i] with kinds[i], which holds only if the real entries are
    // listed just as the probes were.
    QVERIFY2(listing(dir.path()) == names, "the file system does not list these entries in a stable order");

    const RecordingContinuation result = scan(dir.path());
    QVERIFY(result.completed());
    const TransferNode& root = *result.record;
    int linkRecords = 0;
    int fileRecords = 0;
    quint64 foldedSize = 0;
    for (int i = 0; i < names.size(); ++i) {
        const TransferNode* record = childNamed(root, names[i]);
        if (kinds[i] == EntryKind::Symlink) {
            QVERIFY2(record, names[i]);
            ++linkRecords;
        } else if (record) {
            ++fileRecords;
        } else {
            // The size createListedInOrder() gave the file at this position. In the first row
            // positions 50 to 54 are folded: 51 + 52 + 53 + 54 + 55 = 265 bytes.
            foldedSize += quint64(i + 1);
        }
    }
    QCOMPARE(linkRecords, links);
    QCOMPARE(fileRecords, keptFiles);
    const int folded = files - keptFiles;
    const TransferNode* consolidated = childNamed(root, QByteArray::number(folded) + " other files");
    QCOMPARE(consolidated != nullptr, folded > 0);
    if (consolidated)
        QCOMPARE(consolidated->size, foldedSize);
    // In the first row 10 links, 40 files and the consolidated record make 51 children; in the
    // second there are 55 and nothing is folded.
    QCOMPARE(int(root.children.size()), links + keptFiles + (folded > 0 ? 1 : 0));
}

void tst_FileScanner::progress_data() {
    QTest::addColumn<int>("files");
    QTest::addColumn<QList<int>>("counts");
    QTest::newRow("199 files") << 199 << QList<int>{};
    QTest::newRow("200 files") << 200 << QList<int>{200};
    // An event is due at each multiple of 200, also when the count ends there.
    QTest::newRow("400 files") << 400 << QList<int>{200, 400};
}

void tst_FileScanner::progress() {
    QFETCH(int, files);
    QFETCH(QList<int>, counts);
    ScratchDir dir;
    for (int i = 0; i < files; ++i)
        QVERIFY(writeFile(dir.filePath("f" + QByteArray::number(i)), 1));
    const QByteArrayList names = listing(dir.path());

    const RecordingContinuation result = scan(dir.path());
    QVERIFY(result.completed());
    QList<int> reported;
    for (const ScanEvent& event : result.events) {
        if (const auto* progress = std::get_if<ScanEvent::Progress>(&event.value)) {
            reported << int(progress->scannedCount);
            // The file that completed the count.
            QCOMPARE(progress->currentPath, dir.filePath(names[progress->scannedCount - 1]));
        }
    }
    QCOMPARE(reported, counts);
    // Folded files count as items too: 400 files give 400 items, though only 50 have records.
    QCOMPARE(result.completed()->itemCount, files);
}

void tst_FileScanner::cancellation_data() {
    QTest::addColumn<int>("cancelAfter");
    QTest::addColumn<QByteArrayList>("kinds");
    QTest::newRow("before the root") << 0 << QByteArrayList{"cancelled"};
    // The 251st check reports the cancellation. That falls between the progress events at 200 and
    // 400, so one of them is sent before the scan stops, and no tree follows.
    QTest::newRow("after 250 entries") << 250 << QByteArrayList{"progress 200", "cancelled"};
}

void tst_FileScanner::cancellation() {
    QFETCH(int, cancelAfter);
    QFETCH(QByteArrayList, kinds);
    ScratchDir dir;
    for (int i = 0; i < 400; ++i)
        QVERIFY(writeFile(dir.filePath("f" + QByteArray::number(i)), 1));

    const RecordingContinuation result = scan(dir.path(), cancelAfter);
    QCOMPARE(eventKinds(result.events), kinds);
    QCOMPARE(result.finishes, 1);
    QCOMPARE(result.sentAfterFinish, 0);
}

void tst_FileScanner::endsWithoutTree_data() {
    QTest::addColumn<QByteArray>("root");
    QTest::addColumn<QString>("message");
    // The elapsed seconds vary from run to run, so the pattern fixes only their form, with two
    // decimals.
    const QString unexpectedEnd = QStringLiteral("^Scan ended unexpectedly after \\d+\\.\\d\\ds$");
    QTest::newRow("missing root") << QByteArray("missing") << unexpectedEnd;
    QTest::newRow("root is a link to a folder") << QByteArray("link") << unexpectedEnd;
    QTest::newRow("root is a file") << QByteArray("folder/file") << unexpectedEnd;
    QTest::newRow("empty path") << QByteArray()
                                << QStringLiteral("^Failed to open directory: No such file or directory$");
}

void tst_FileScanner::endsWithoutTree() {
    QFETCH(QByteArray, root);
    QFETCH(QString, message);
    ScratchDir dir;
    QVERIFY(dir.makeFile("folder/file", 3));
    QCOMPARE(symlink("folder", dir.filePath("link").constData()), 0);
    // The empty path must reach the scan as it is; joined to the scratch folder it would no longer
    // be empty.
    const QByteArray path = root.isEmpty() ? QByteArray() : dir.filePath(root);

    const RecordingContinuation result = scan(path);
    // The error is the sole event: unlike a root that exists but is closed, these roots give no
    // tree at all.
    QCOMPARE(eventKinds(result.events), QByteArrayList{"error"});
    const auto& error = std::get<ScanEvent::Error>(result.events.front().value);
    QCOMPARE(error.path, path);
    QVERIFY2(QRegularExpression(message).match(error.message).hasMatch(), qPrintable(error.message));
    QCOMPARE(result.finishes, 1);
}

void tst_FileScanner::rootGivenWithTrailingSlash() {
    ScratchDir dir;
    QVERIFY(dir.makeFile("a", 4));
    const RecordingContinuation result = scan(dir.path() + '/');
    QVERIFY(result.completed());
    const TransferNode& root = *result.record;
    // The path is reported back as it was given, while the root's name and the paths below it must
    // not show the extra slash.
    QCOMPARE(result.completed()->rootPath, dir.path() + '/');
    QCOMPARE(root.name, FilePath::lastComponent(dir.path()));
    QCOMPARE(root.children.size(), std::size_t(1));
    QCOMPARE(ScanCoordinator::buildTree(result.completed()->root)->children().front()->path(),
             dir.filePath("a"));
}

void tst_FileScanner::nameThatIsNotUtf8() {
    ScratchDir dir;
    // Neither name is valid UTF-8: 0xff never occurs in it, and 0xe9 would need two more bytes
    // after it. A round trip through QString would change them.
    const QByteArray folder = "d\xff";
    const QByteArray file = "caf\xe9";
    QCOMPARE(mkdir(dir.filePath(folder).constData(), 0755), 0);
    QVERIFY(writeFile(dir.filePath(folder + '/' + file), 3));

    const RecordingContinuation result = scan(dir.path());
    QVERIFY(result.completed());
    const TransferNode* folderRecord = childNamed(*result.record, folder);
    QVERIFY(folderRecord);
    const TransferNode* fileRecord = childNamed(*folderRecord, file);
    QVERIFY(fileRecord);
    QCOMPARE(fileRecord->size, quint64(3));
    const FileNodePtr tree = ScanCoordinator::buildTree(result.completed()->root);
    // The path is put together from the names of the records, so it shows that the bytes survive
    // the conversion to FileNode as well.
    QCOMPARE(tree->children().front()->children().front()->path(), dir.filePath(folder + '/' + file));
}

void tst_FileScanner::restrictedFolders_data() {
    QTest::addColumn<QByteArray>("root");
    QTest::addColumn<QByteArrayList>("errors");
    // Paths in both lists are relative to the scanned root. "listed" stands among the errors but
    // not among the nodes, while the closed folders remain in the tree as restricted nodes of size
    // 0.
    QTest::addColumn<QByteArrayList>("nodes");
    // As the unprivileged scan sees them: "locked" and "sub/locked" are closed, "listed" can be listed
    // but not searched, so nothing in it can be measured.
    QTest::newRow("restricted folders")
        << QByteArray()
        << QByteArrayList{"/listed: Permission denied", "/locked: Permission denied",
                          "/sub/locked: Permission denied"}
        << QByteArrayList{"/ size=5",     "/locked/ size=0 restricted",    "/open/ size=5", "/open/f size=5",
                          "/sub/ size=0", "/sub/locked/ size=0 restricted"};
    // The failing path is the root itself, so nothing is left of it before the colon. The scan
    // still completes, with the root as its one restricted node.
    QTest::newRow("restricted root") << QByteArray("/locked") << QByteArrayList{": Permission denied"}
                                     << QByteArrayList{"/ size=0 restricted"};
}

void tst_FileScanner::restrictedFolders() {
    QFETCH(QByteArray, root);
    QFETCH(QByteArrayList, errors);
    QFETCH(QByteArrayList, nodes);
    ScratchDir dir;
    QVERIFY(dir.makeFile("open/f", 5) && dir.makeFile("locked/x", 100) && dir.makeFile("sub/locked/y", 9) &&
            dir.makeFile("listed/z", 7));
    // The modes change only after the files are in place, since a closed folder would not let an
    // ordinary user create them.
    QCOMPARE(chmod(dir.filePath("locked").constData(), 0), 0);
    QCOMPARE(chmod(dir.filePath("sub/locked").constData(), 0), 0);
    QCOMPARE(chmod(dir.filePath("listed").constData(), 0444), 0);
    const QByteArray path = dir.path() + root;

    // Paths relative to the scan root, each kind sorted: the listing order is not the point here.
    const std::optional<QByteArray> seen = test::Unprivileged::run([&] {
        // run() hands back a single byte array, so the outcome is packed into lines: the errors,
        // then the nodes, then the number of finishes.
        const RecordingContinuation result = scan(path);
        QByteArrayList lines;
        for (const ScanEvent& event : result.events) {
            if (const auto* error = std::get_if<ScanEvent::Error>(&event.value))
                lines << "error " + error->path.mid(path.size()) + ": " + error->message.toUtf8();
        }
        // Sorted before the nodes are added; flatten() returns those already sorted.
        std::sort(lines.begin(), lines.end());
        if (result.completed()) {
            for (const QByteArray& node : flatten(*result.record))
                lines << "node " + node;
        }
        lines << "finishes " + QByteArray::number(result.finishes);
        return lines.join('\n');
    });
    QVERIFY(seen);
    // The errors are taken in the order of the data row, so a row has to list them sorted. The
    // nodes are sorted here.
    QByteArrayList expected;
    for (const QByteArray& error : errors)
        expected << "error " + error;
    std::sort(nodes.begin(), nodes.end());
    for (const QByteArray& node : nodes)
        expected << "node " + node;
    expected << "finishes 1";
    QCOMPARE(seen->split('\n'), expected);
}

void tst_FileScanner::mountPointIsEmpty() {
    ScratchDir dir;
    QVERIFY(dir.makeFile("f", 3) && dir.makeDir("mnt"));
    const QByteArray mountPoint = dir.filePath("mnt");
    if (mount("orvane-test", mountPoint.constData(), "tmpfs", 0, "size=1m") != 0)
        QSKIP("a tmpfs cannot be mounted here (needs root)");
    // Declared after `dir`, so it is destroyed first and the file system is detached before the
    // scratch folder goes. MNT_DETACH works even if something in it is still in use.
    const auto unmount = qScopeGuard([&] { umount2(mountPoint.constData(), MNT_DETACH); });
    // Written after mounting, so both entries lie on the tmpfs, and the scan must neither measure
    // nor count them.
    QVERIFY(writeFile(mountPoint + "/inside", 1000));
    QCOMPARE(mkdir((mountPoint + "/folder").constData(), 0755), 0);

    const RecordingContinuation result = scan(dir.path());
    QVERIFY(result.completed());
    const TransferNode& root = *result.record;
    QCOMPARE(root.size, quint64(3));
    const TransferNode* mounted = childNamed(root, "mnt");
    QVERIFY(mounted);
    QVERIFY(mounted->isDirectory && !mounted->isRestricted);
    // Its time is the mounted file system's: never asked, it is not known.
    QVERIFY(!mounted->lastModified);
    QCOMPARE(mounted->size, quint64(0));
    QVERIFY(mounted->children.empty());
    // The file and the mount point itself; nothing inside it counts.
    QCOMPARE(result.completed()->itemCount, 2);
}

void tst_FileScanner::deepChain() {
    constexpr int Depth = 10'000;
    ScratchDir dir;
    const QByteArray root = dir.filePath("chain");
    QVERIFY(dir.makeDir("chain"));
    // On a private tmpfs where one can be mounted: removing 10,000 folders one by one can take
    // minutes on a disk that discards freed blocks synchronously.
    const bool mounted = mount("orvane-test", root.constData(), "tmpfs", 0, "size=16m") == 0;
    const auto unmount = qScopeGuard([&] {
        if (mounted)
            umount2(root.constData(), MNT_DETACH);
    });
    // Has to follow the mount, which would otherwise hide the chain.
    QVERIFY(makeChain(root, Depth, 7));
    char before[PATH_MAX];
    char after[PATH_MAX];
    // The working directory belongs to the whole process, so the scan must leave it unchanged,
    // however it gets to folders whose paths exceed PATH_MAX.
    QVERIFY(getcwd(before, sizeof before));

    const RecordingContinuation result = scan(root);
    QVERIFY(getcwd(after, sizeof after));
    QCOMPARE(QByteArray(after), QByteArray(before));
    QVERIFY(result.completed());
    // 10,000 folders and the leaf; the root of the chain is not counted.
    QCOMPARE(result.completed()->itemCount, Depth + 1);
    const TransferNode* node = &*result.record;
    for (int level = 0; level < Depth; ++level) {
        QCOMPARE(node->children.size(), std::size_t(1));
        node = &node->children.front();
        QCOMPARE(node->name, QByteArray("d"));
        // The leaf's 7 bytes are the only ones in the chain, so they must arrive unchanged at
        // every level.
        QCOMPARE(node->size, quint64(7));
    }
    QCOMPARE(node->children.size(), std::size_t(1));
    const TransferNode& leaf = node->children.front();
    QCOMPARE(leaf.name, QByteArray("leaf"));
    QCOMPARE(leaf.size, quint64(7));
}

void tst_FileScanner::matchesReference_data() {
    QTest::addColumn<quint32>("seed");
    for (quint32 seed = 1; seed <= 8; ++seed)
        QTest::addRow("seed %u", seed) << seed;
}

void tst_FileScanner::matchesReference() {
    QFETCH(quint32, seed);
    ScratchDir dir;
    makeRandomTree(dir.path(), seed);

    const RecordingContinuation result = scan(dir.path());
    QVERIFY(result.completed());
    // Walks the same folder right after the scan. Both must meet the entries in the same order, as
    // that decides which files are folded and how equal sizes are placed.
    const std::optional<TransferNode> reference = ReferenceScan::run(dir.path());
    QVERIFY(reference);
    // Compared as text with times, so names, sizes, sibling order, consolidated records and
    // modification times must all agree.
    QCOMPARE(describe(*result.record, true), describe(*reference, true));
}

// Provides a main() with a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_FileScanner)
#include "tst_FileScanner.moc"
