#include "FakeTrash.h"
#include "Fixtures.h"
#include "RawEntries.h"
#include "ScopedMount.h"
#include "ScratchDir.h"
#include "TestTree.h"
#include "TransferNode.h"
#include "Unprivileged.h"
#include "model/FileNode.h"
#include "scan/FileScanner.h"
#include "scan/ParallelFileScanner.h"
#include "scan/ScanContinuation.h"
#include "scan/ScanCoordinator.h"
#include "scan/ScanEvent.h"
#include "state/AppState.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

using namespace orvane;
using namespace orvane::test;

namespace {

constexpr int ScanTimeoutMs = 600'000;

// The application state wired as the shell wires it, scanning one folder to the end.
struct Session {
    FakeTrash trash;
    AppState state{trash};

    Session() {
        QObject::connect(&state.coordinator(), &ScanCoordinator::scanResultChanged, &state,
                         &AppState::onScanComplete);
    }

    // Scans `path` and waits until the scan has ended; true when it ended with a tree.
    [[nodiscard]] bool scan(const QByteArray& path) {
        state.scan(path);
        const bool ended =
            QTest::qWaitFor([this] { return !state.coordinator().isScanning(); }, ScanTimeoutMs);
        return ended && state.currentRoot();
    }

    QByteArrayList errors() const {
        QByteArrayList lines;
        for (const ScanCoordinator::ScanError& error : state.coordinator().errors())
            lines << error.path + ": " + error.message.toUtf8();
        return lines;
    }
};

const FileNode* childNamed(const FileNode& folder, QByteArrayView name) {
    for (const FileNode* child : folder.children()) {
        if (child->nameView() == name)
            return child;
    }
    return nullptr;
}

// Every node below `root` as "relative path size[/]", sorted; a folder ends in "/", a restricted one
// in "/ restricted".
QByteArrayList flatten(const FileNode& root) {
    QByteArrayList lines;
    const QByteArray prefix = root.path() + '/';
    std::vector<const FileNode*> pending(root.children().begin(), root.children().end());
    while (!pending.empty()) {
        const FileNode* node = pending.back();
        pending.pop_back();
        QByteArray line = node->path().mid(prefix.size()) + ' ' + QByteArray::number(node->size());
        if (node->isDirectory())
            line += node->isRestricted() ? "/ restricted" : "/";
        lines << line;
        for (const FileNode* child : node->children())
            pending.push_back(child);
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Whether this process's resident size says what a scan keeps: AddressSanitizer adds memory of its own
// to every allocation and every thread (freed blocks held back, stack frames kept on the side).
#ifdef __SANITIZE_ADDRESS__
constexpr bool IsMemoryMeasurable = false;
#else
constexpr bool IsMemoryMeasurable = true;
#endif

// The most a scan may take beyond what it starts with, in KiB: a little for the walk, and for each
// walker thread (more with more cores) its stack, its allocator arena, its listing buffer and the
// chunk of the tree it fills. A path kept per folder or a record per file takes far more.
qint64 maxScanExtraKiB() {
    return 32 * 1024 + 1024 * qint64(ParallelFileScanner::defaultThreadCount());
}

// A memory figure of this process in KiB ("VmHWM:", the peak resident size since the last reset).
qint64 statusField(const char* field) {
    const QByteArrayList lines = Fixtures::readFile("/proc/self/status").value_or(QByteArray()).split('\n');
    for (const QByteArray& line : lines) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// Makes the peak resident size the present one.
bool resetPeakMemory() {
    const int fd = open("/proc/self/clear_refs", O_WRONLY | O_CLOEXEC);
    const bool reset = fd >= 0 && write(fd, "5", 1) == 1;
    if (fd >= 0)
        close(fd);
    return reset;
}

// A chain of `depth` folders named `name` below `root`, working on descriptors (the paths are longer
// than PATH_MAX). With `fileEachLevel` each folder of the chain, the root included, holds a file "f"
// of one written byte, and the deepest folder holds nothing else; otherwise the deepest folder holds
// a file "leaf" of `leafSize` bytes.
bool makeChain(const QByteArray& root, int depth, const QByteArray& name, qint64 leafSize,
               bool fileEachLevel = false) {
    int fd = open(root.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const auto addFile = [&](const char* fileName, qint64 size, bool written) {
        const int file = openat(fd, fileName, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        const bool made = file >= 0 && (written ? write(file, "x", 1) == 1 : Fixtures::fill(file, size));
        if (file >= 0)
            close(file);
        return made;
    };
    for (int level = 0; level < depth && fd >= 0; ++level) {
        if (fileEachLevel && !addFile("f", 1, true)) {
            close(fd);
            return false;
        }
        const int child = mkdirat(fd, name.constData(), 0755) == 0
                              ? openat(fd, name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                              : -1;
        close(fd);
        fd = child;
    }
    if (fd < 0)
        return false;
    const bool made = fileEachLevel ? addFile("f", 1, true) : addFile("leaf", leafSize, false);
    close(fd);
    return made;
}

// Calls `change` once, on the walker's thread, when the first progress event is sent (the 200th
// file is counted), and keeps the events and whether the change took effect.
class ChangingContinuation final : public ScanContinuation {
public:
    explicit ChangingContinuation(std::function<bool()> change) : m_change(std::move(change)) {}

    bool isCancelled() const override { return false; }
    void send(ScanEvent&& event) override {
        if (m_change && std::holds_alternative<ScanEvent::Progress>(event.value))
            changed = std::exchange(m_change, nullptr)();
        events.push_back(std::move(event));
    }
    void finish() override { ++finishes; }

    std::vector<ScanEvent> events;
    int finishes = 0;
    // Nothing until the change was made.
    std::optional<bool> changed;

private:
    std::function<bool()> m_change;
};

// The sizes of every folder add up to the sum of its children's.
bool sizesAddUp(const TransferNode& root) {
    std::vector<const TransferNode*> pending{&root};
    while (!pending.empty()) {
        const TransferNode* node = pending.back();
        pending.pop_back();
        quint64 sum = 0;
        for (const TransferNode& child : node->children) {
            sum += child.size;
            pending.push_back(&child);
        }
        if (node->isDirectory && sum != node->size)
            return false;
    }
    return true;
}

const TransferNode* recordNamed(const TransferNode& folder, QByteArrayView name) {
    for (const TransferNode& child : folder.children) {
        if (child.name == name)
            return &child;
    }
    return nullptr;
}

QByteArray describeRecord(const TransferNode* record) {
    if (!record)
        return "absent";
    QByteArray text = "size " + QByteArray::number(record->size);
    if (record->isDirectory)
        text += ", " + QByteArray::number(record->children.size()) + " entries";
    if (record->isRestricted)
        text += ", restricted";
    return text;
}

enum class MidScanChange { BecomesUnreadable, Disappears, FileGrows, DisappearsWhileInside, RootDisappears };

} // namespace

class tst_HostileTrees final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A chain of 10,000 folders: paths ten times PATH_MAX long, kept whole, and no step of the way
    // (walk, conversion, colours, lookup, navigation, freeing) may recurse as deep as the tree.
    void tenThousandLevels() {
        constexpr int Depth = 10'000;
        ScratchDir dir;
        QVERIFY(dir.makeDir("chain"));
        const QByteArray root = dir.filePath("chain");
        // On a private tmpfs where possible: removing 10,000 folders from a disk that discards
        // freed blocks one by one takes long.
        const ScopedMount memory = ScopedMount::tmpfs(root, "size=64m");
        QVERIFY(makeChain(root, Depth, "d", 7));

        Session session;
        QVERIFY(session.scan(root));
        QCOMPARE(session.errors(), QByteArrayList());
        const FileNodePtr tree = session.state.currentRoot();
        QCOMPARE(tree->size(), quint64(7));
        QCOMPARE(tree->directoryCount(), qint64(Depth + 1));
        QCOMPARE(tree->fileCount(), qint64(1));
        QCOMPARE(session.state.nodeLookupSize(), qsizetype(Depth + 2));

        const FileNode* node = tree.get();
        for (int level = 0; level < Depth; ++level) {
            QCOMPARE(node->children().size(), std::size_t(1));
            node = node->children().front();
            QCOMPARE(node->name(), QByteArray("d"));
        }
        const FileNode* leaf = node->children().front();
        const QByteArray leafPath = root + QByteArray("/d").repeated(Depth) + "/leaf";
        QVERIFY(leafPath.size() > 4 * PATH_MAX);
        QCOMPARE(leaf->path(), leafPath);
        QVERIFY(leaf->hasAssignedColor());
        QCOMPARE(session.state.nodeById(leaf->id()).get(), leaf);

        // The deepest folder straight from the top, and back.
        session.state.drillDown(leaf->parent()->shared());
        QCOMPARE(session.state.navigationStack().size(), qsizetype(2));
        QCOMPARE(session.state.currentRoot()->path(), leafPath.chopped(5));
        session.state.navigateUp();
        QCOMPARE(session.state.currentRoot(), tree);
        session.state.goHome();
    }

    // 3,000 folders of 255-byte names in a chain, a file in each: paths up to 768 KB long. Nothing of the
    // scan may keep a path per folder (that would take gigabytes), and the tree comes back exact.
    void longNameChain() {
        constexpr int Depth = 3'000;
        const QByteArray name(255, 'n');
        ScratchDir dir;
        QVERIFY(dir.makeDir("chain"));
        const QByteArray root = dir.filePath("chain");
        const ScopedMount memory = ScopedMount::tmpfs(root, "size=64m");
        QVERIFY(makeChain(root, Depth, name, 0, true));

        Session session;
        QVERIFY(resetPeakMemory());
        const qint64 before = statusField("VmHWM:");
        QVERIFY(session.scan(root));
        const qint64 peak = statusField("VmHWM:");
        QCOMPARE(session.errors(), QByteArrayList());
        QVERIFY2(!IsMemoryMeasurable || peak - before < maxScanExtraKiB(),
                 qPrintable(QStringLiteral("the scan took %1 MiB more").arg((peak - before) / 1024)));

        const FileNodePtr tree = session.state.currentRoot();
        QCOMPARE(tree->directoryCount(), qint64(Depth + 1));
        QCOMPARE(tree->fileCount(), qint64(Depth + 1));
        const FileNode* folder = tree.get();
        for (int level = 0; level <= Depth; ++level) {
            QCOMPARE(folder->size(), quint64(Depth + 1 - level));
            QCOMPARE(folder->children().size(), std::size_t(level < Depth ? 2 : 1));
            const FileNode* file = childNamed(*folder, "f");
            QVERIFY(file && !file->isDirectory());
            QCOMPARE(file->size(), quint64(1));
            if (level < Depth) {
                folder = childNamed(*folder, name);
                QVERIFY(folder && folder->isDirectory());
            }
        }
        QCOMPARE(folder->path(), root + ('/' + name).repeated(Depth));
        qInfo("a chain of %d long names: %lld MiB resident before the scan, %lld MiB at the peak", Depth,
              before / 1024, peak / 1024);
    }

    // A million files in one folder: 50 records and one "other files" record, whatever the count, so
    // the memory a scan takes does not grow with the folder.
    void millionFilesInOneFolder() {
        constexpr qint64 Files = 1'000'000;
        // Every thousandth file holds a few bytes: the others are empty, so the tmpfs holds them all.
        const auto sizeOf = [](qint64 i) { return i % 1000 == 0 ? 1 + i % 7 : 0; };
        ScratchDir dir;
        QVERIFY(dir.makeDir("many"));
        const QByteArray folder = dir.filePath("many");
        // tmpfs creates and drops a million files in seconds; a disk works too, only slower.
        const ScopedMount memory = ScopedMount::tmpfs(folder, "size=64m,nr_inodes=1100000");
        QVERIFY(Fixtures::makeFiles(folder, Files, sizeOf));
        quint64 total = 0;
        for (qint64 i = 0; i < Files; ++i)
            total += quint64(sizeOf(i));

        Session session;
        QVERIFY(resetPeakMemory());
        const qint64 before = statusField("VmHWM:");
        QVERIFY(session.scan(folder));
        const qint64 peak = statusField("VmHWM:");
        QCOMPARE(session.errors(), QByteArrayList());

        const FileNodePtr tree = session.state.currentRoot();
        QCOMPARE(tree->size(), total);
        QCOMPARE(tree->children().size(), std::size_t(51));
        QCOMPARE(session.state.nodeLookupSize(), qsizetype(52));
        QCOMPARE(session.state.coordinator().scanProgress()->scannedCount, Files);
        const QList<QByteArray> listed = listing(folder);
        const QSet<QByteArray> firstFifty(listed.cbegin(), listed.cbegin() + 50);
        quint64 kept = 0;
        for (const FileNode* child : tree->children()) {
            if (child->isConsolidated())
                continue;
            QVERIFY2(firstFifty.contains(child->name()), child->name().constData());
            QCOMPARE(child->size(), quint64(sizeOf(child->name().mid(1).toLongLong())));
            kept += child->size();
        }
        const FileNode* others = childNamed(*tree, "999,950 other files");
        QVERIFY(others && others->isConsolidated());
        QCOMPARE(others->size(), total - kept);
        QVERIFY2(!IsMemoryMeasurable || peak - before < maxScanExtraKiB(),
                 qPrintable(QStringLiteral("the scan took %1 MiB more").arg((peak - before) / 1024)));
        qInfo("a million files: %lld MiB resident before the scan, %lld MiB at the peak", before / 1024,
              peak / 1024);
    }

    // Names the file system allows and text does not like: each comes back byte for byte, as the
    // name and at the end of the path, for a folder and for a file inside it.
    void namesKeptByteForByte_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("newline") << QByteArray("line\nbreak");
        QTest::newRow("carriage return") << QByteArray("return\rhere");
        QTest::newRow("tab") << QByteArray("tab\there");
        QTest::newRow("leading spaces") << QByteArray("   leading");
        QTest::newRow("trailing space") << QByteArray("trailing ");
        QTest::newRow("invalid UTF-8") << QByteArray("caf\xe9 \xff\xfe\x80");
        QTest::newRow("cut UTF-8 sequence") << QByteArray("cut \xe2\x82");
        QTest::newRow("255 bytes") << QByteArray(255, 'n');
        QTest::newRow("255 bytes of two-byte letters and one") << QByteArray("\xc3\xa9").repeated(127) + 'x';
        QTest::newRow("control bytes") << QByteArray("\x01\x1b[31mred\x7f");
        QTest::newRow("option-like") << QByteArray("--help");
        QTest::newRow("quotes and backslash") << QByteArray("it's \"q\" \\ $HOME");
        QTest::newRow("percent encoding") << QByteArray("%2F%00%");
        QTest::newRow("dots") << QByteArray("...");
        // The path the record of a folder's other files carries: a real entry by that name is no such
        // record.
        QTest::newRow("the other files' path") << QByteArray("__consolidated__");
    }
    void namesKeptByteForByte() {
        QFETCH(QByteArray, name);
        ScratchDir dir;
        // Straight through the C library: QDir would take the name for text.
        QCOMPARE(mkdir(dir.filePath(name).constData(), 0755), 0);
        QVERIFY(writeFile(dir.filePath(name + '/' + name), 11));
        QVERIFY(dir.makeFile("plain", 5));

        Session session;
        QVERIFY(session.scan(dir.path()));
        QCOMPARE(session.errors(), QByteArrayList());
        const FileNodePtr tree = session.state.currentRoot();
        QCOMPARE(tree->size(), quint64(16));
        const FileNode* folder = childNamed(*tree, name);
        QVERIFY(folder);
        QVERIFY(folder->isDirectory() && !folder->isConsolidated());
        QCOMPARE(folder->path(), dir.filePath(name));
        const FileNode* file = childNamed(*folder, name);
        QVERIFY(file);
        QVERIFY(!file->isDirectory() && !file->isConsolidated());
        QCOMPARE(file->size(), quint64(11));
        QCOMPARE(file->path(), dir.filePath(name + '/' + name));
        QCOMPARE(session.state.nodeById(file->id()).get(), file);
        // What is drawn: some text for every byte sequence.
        QVERIFY(!file->displayName().isEmpty());
    }

    // Pipes, sockets and device nodes are passed over unopened: no record, no count, no error and no
    // wait on a pipe that nobody writes.
    void specialFilesSkipped_data() {
        QTest::addColumn<int>("mode");
        QTest::newRow("named pipe") << int(S_IFIFO);
        QTest::newRow("socket") << int(S_IFSOCK);
        QTest::newRow("character device") << int(S_IFCHR);
        QTest::newRow("block device") << int(S_IFBLK);
    }
    void specialFilesSkipped() {
        QFETCH(int, mode);
        ScratchDir dir;
        QVERIFY(dir.makeFile("special/plain", 5));
        const QByteArray path = dir.filePath("special/odd");
        if (mode == S_IFSOCK) {
            const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            QVERIFY(fd >= 0 && std::size_t(path.size()) < sizeof address.sun_path);
            std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
            const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
            close(fd);
            QVERIFY(bound);
        } else if (mknod(path.constData(), mode_t(mode) | 0644, makedev(1, 3)) != 0) {
            QSKIP("device nodes cannot be made here (needs CAP_MKNOD)");
        }

        Session session;
        QVERIFY(session.scan(dir.path()));
        QCOMPARE(session.errors(), QByteArrayList());
        QCOMPARE(flatten(*session.state.currentRoot()), (QByteArrayList{"special 5/", "special/plain 5"}));
    }

    // The tree changes under the walker: at the 200th file (inside "first"), a folder listed after
    // "first" becomes unreadable or goes, a file in it grows, or "first" or the whole root goes. One
    // walker meets everything after the change. Several workers may have met the thing before it, so
    // the parallel walker may show either side of it; either way the scan ends once, with sizes that
    // add up.
    void changesDuringTheScan_data() {
        QTest::addColumn<bool>("isParallel");
        QTest::addColumn<int>("change");
        QTest::addColumn<QString>("outcome");
        const QString whole = QStringLiteral("first: size 250, 51 entries; ");
        const QString victimWhole = QStringLiteral("victim: size 110, 2 entries; errors: none");
        // Either the outcome after the change, or for the parallel walker also the one before it.
        const auto after = [&](bool isParallel, const QString& changed, const QString& unchanged) {
            return isParallel ? '(' + changed + '|' + unchanged + ')' : changed;
        };
        // Workers may also have opened the victim before the change and met it while listing: a
        // folder whose listing fails is dropped with its error (and its subfolder's, when that was
        // queued already).
        const auto orDropped = [](bool isParallel, const QString& error) {
            return isParallel
                       ? QStringLiteral("|victim: absent; errors: (victim/sub: %1, )?victim: %1").arg(error)
                       : QString();
        };
        // Or listed before the change, and then holding what was still there when its entries were
        // looked at: its subfolder locked out with an error, or its entries gone without one, as the
        // reference walk drops an entry that vanished after the listing.
        const auto orPartly = [](bool isParallel, const QString& partly) {
            return isParallel ? '|' + partly : QString();
        };
        for (const bool isParallel : {false, true}) {
            const char* walker = isParallel ? "parallel walker" : "one walker";
            QTest::addRow("%s: folder becomes unreadable", walker)
                << isParallel << int(MidScanChange::BecomesUnreadable)
                << whole +
                       after(isParallel,
                             "victim: size 0, 0 entries, restricted; errors: victim: Permission denied" +
                                 orDropped(isParallel, QStringLiteral("Permission denied")) +
                                 orPartly(isParallel, QStringLiteral("victim: size 100, 2 entries; errors: "
                                                                     "victim/sub: Permission denied")),
                             victimWhole);
            QTest::addRow("%s: folder disappears", walker)
                << isParallel << int(MidScanChange::Disappears)
                << whole + after(isParallel,
                                 "victim: absent; errors: none" +
                                     orDropped(isParallel, QStringLiteral("No such file or directory")) +
                                     orPartly(isParallel,
                                              QStringLiteral(
                                                  "victim: size (0|10|100), [0-2] entries; errors: none")),
                                 victimWhole);
            QTest::addRow("%s: file grows", walker)
                << isParallel << int(MidScanChange::FileGrows)
                << whole + after(isParallel, "victim: size 5110, 2 entries; errors: none", victimWhole);
            // Gone with an error, or for workers also holding what was counted before it went.
            QTest::addRow("%s: folder disappears while it is walked", walker)
                << isParallel << int(MidScanChange::DisappearsWhileInside)
                << after(
                       isParallel,
                       "first: absent; victim: size 110, 2 entries; errors: first: No such file or directory",
                       "first: size \\d+, 51 entries; " + victimWhole);
            // No tree, the root's error last; workers may also have finished the tree before it went.
            QTest::addRow("%s: root disappears", walker)
                << isParallel << int(MidScanChange::RootDisappears)
                << after(isParallel,
                         "no tree; errors: first: No such file or directory, : No such file or directory.*",
                         QStringLiteral("no tree; errors: .*|first: .*"));
        }
    }
    void changesDuringTheScan() {
        QFETCH(bool, isParallel);
        QFETCH(int, change);
        QFETCH(QString, outcome);
        ScratchDir dir;
        // The unprivileged user makes the fixture in a folder of its own, so that it can lock or
        // remove any of it, the root included.
        QVERIFY(dir.makeDir("home"));
        QVERIFY(Unprivileged::handOver(dir.filePath("home")));
        const QByteArray work = dir.filePath("home/work");

        const std::optional<QByteArray> seen = Unprivileged::run([&]() -> QByteArray {
            // Two folders in the order the file system lists them: the walk meets "first" before
            // "victim" and counts its 250 files before it comes to the victim.
            if (mkdir(work.constData(), 0755) != 0)
                return "cannot make the fixture";
            for (const char* name : {"p", "q"}) {
                if (mkdir((work + '/' + name).constData(), 0755) != 0)
                    return "cannot make the fixture";
            }
            const QList<QByteArray> order = listing(work);
            const QByteArray first = work + '/' + order.value(0);
            const QByteArray victim = work + '/' + order.value(1);
            if (!Fixtures::makeFiles(first, 250, [](qint64) { return 1; }) ||
                mkdir((victim + "/sub").constData(), 0755) != 0 || !writeFile(victim + "/grow.bin", 100) ||
                !writeFile(victim + "/sub/x", 10))
                return "cannot make the fixture";
            const std::function<bool()> changes[] = {
                [&] { return chmod(victim.constData(), 0) == 0; },
                [&] { return ScratchDir::removeTree(victim); },
                [&] { return writeFile(victim + "/grow.bin", 5100); },
                [&] { return ScratchDir::removeTree(first); },
                [&] { return ScratchDir::removeTree(work); },
            };
            ChangingContinuation continuation(changes[change]);
            if (isParallel)
                ParallelFileScanner().scan(work, QLocale::system(), continuation);
            else
                FileScanner().scan(work, QLocale::system(), continuation);

            if (continuation.changed != true)
                return continuation.changed ? "the change failed" : "the change was never made";
            if (continuation.finishes != 1 || continuation.events.empty())
                return "the stream was not finished once";
            // Paths below the root with the two folders under their roles' names.
            const auto alias = [&](const QByteArray& path) {
                QByteArray relative = path.mid(work.size() + 1);
                const QByteArray top = relative.split('/').constFirst();
                const QByteArray role = top == order.value(0)   ? "first"
                                        : top == order.value(1) ? "victim"
                                                                : top;
                return relative.replace(0, top.size(), role);
            };
            QByteArrayList errors;
            for (const ScanEvent& event : continuation.events) {
                if (const auto* error = std::get_if<ScanEvent::Error>(&event.value))
                    errors << alias(error->path) + ": " + error->message.toUtf8();
            }
            const auto* completed = std::get_if<ScanEvent::Completed>(&continuation.events.back().value);
            if (!completed)
                return "no tree; errors: " + errors.join(", ");
            const TransferNode root = test::recordOf(*completed->root);
            if (!sizesAddUp(root))
                return "sizes do not add up";
            return "first: " + describeRecord(recordNamed(root, order.value(0))) +
                   "; victim: " + describeRecord(recordNamed(root, order.value(1))) +
                   "; errors: " + (errors.isEmpty() ? "none" : errors.join(", "));
        });
        QVERIFY(seen);
        const QRegularExpression expected(QRegularExpression::anchoredPattern(outcome));
        QVERIFY2(expected.match(QString::fromUtf8(*seen)).hasMatch(), seen->constData());
    }

    // Mounts below the root are shown as empty folders, other folders of the same file system mounted
    // again are walked like any folder (as a hard link is counted twice), a mount of the root's own
    // tree inside it is passed over rather than walked forever, and a root that is a mount point is
    // walked whole.
    void mounts_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArrayList>("expected");
        const QByteArrayList unchanged{"keep 3/", "keep/three 3"};
        QTest::newRow("tmpfs inside the tree") << int(TmpfsInside) << unchanged + QByteArrayList{"mnt 0/"};
        QTest::newRow("bind mount of another file system")
            << int(ForeignBindInside) << unchanged + QByteArrayList{"mnt 0/"};
        QTest::newRow("bind mount of a sibling folder")
            << int(SiblingBindInside) << unchanged + QByteArrayList{"mnt 3/", "mnt/three 3"};
        QTest::newRow("bind mount of the root inside itself") << int(RootBindInside) << unchanged;
        QTest::newRow("root is a mount point")
            << int(RootIsMountPoint) << unchanged + QByteArrayList{"mnt 0/"};
    }
    void mounts() {
        QFETCH(int, kind);
        QFETCH(QByteArrayList, expected);
        ScratchDir dir;
        QVERIFY(dir.makeDir("root") && dir.makeDir("elsewhere"));
        const QByteArray root = dir.filePath("root");
        const QByteArray elsewhere = dir.filePath("elsewhere");
        std::vector<ScopedMount> mounts;
        const auto mountOrSkip = [&](ScopedMount mount) {
            const bool mounted = mount.isMounted();
            mounts.push_back(std::move(mount));
            return mounted;
        };
        if (kind == RootIsMountPoint && !mountOrSkip(ScopedMount::tmpfs(root)))
            QSKIP("cannot mount here (needs root)");
        QCOMPARE(mkdir((root + "/keep").constData(), 0755), 0);
        QVERIFY(writeFile(root + "/keep/three", 3));
        QCOMPARE(mkdir((root + "/mnt").constData(), 0755), 0);
        bool mounted = true;
        switch (kind) {
        case TmpfsInside:
            mounted = mountOrSkip(ScopedMount::tmpfs(root + "/mnt"));
            break;
        case ForeignBindInside:
            mounted = mountOrSkip(ScopedMount::tmpfs(elsewhere)) &&
                      mountOrSkip(ScopedMount::bind(elsewhere, root + "/mnt"));
            break;
        case SiblingBindInside:
            mounted = mountOrSkip(ScopedMount::bind(root + "/keep", root + "/mnt"));
            break;
        case RootBindInside:
            mounted = mountOrSkip(ScopedMount::bind(root, root + "/mnt"));
            break;
        default:
            break;
        }
        if (!mounted)
            QSKIP("cannot mount here (needs root)");
        // Something inside every mount that must not be counted where the mount is shown empty.
        if (kind == TmpfsInside)
            QVERIFY(writeFile(root + "/mnt/hidden", 1000));
        if (kind == ForeignBindInside)
            QVERIFY(writeFile(elsewhere + "/hidden", 1000));

        Session session;
        QVERIFY(session.scan(root));
        QCOMPARE(session.errors(), QByteArrayList());
        QCOMPARE(flatten(*session.state.currentRoot()), expected);
    }

private:
    enum MountKind { TmpfsInside, ForeignBindInside, SiblingBindInside, RootBindInside, RootIsMountPoint };
};

QTEST_GUILESS_MAIN(tst_HostileTrees)
#include "tst_HostileTrees.moc"
