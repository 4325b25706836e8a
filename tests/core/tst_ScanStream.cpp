/*
 * Checks that a finished scan comes through unchanged when it is written as a byte stream and read
 * back, and that a damaged stream yields an error and no tree. Real folders are walked in this
 * process through Recorder and, for comparison, by the helper program, whose standard output goes
 * through read(); outcome() turns either list of events into text that can be compared. Streams
 * for the failure cases are cut from sampleStream() or put together with record(). The last tests
 * run the helper alone, to pin down its exit codes for bad arguments and for a closed output.
 */
#include "model/FileNode.h"
#include "model/FileTree.h"
#include "scan/ParallelFileScanner.h"
#include "scan/ScanContinuation.h"
#include "scan/ScanCoordinator.h"
#include "scan/ScanEvent.h"
#include "scan/ScanStreamFormat.h"
#include "scan/ScanStreamReader.h"
#include "scan/ScanStreamWriter.h"

#include "ScratchDir.h"
#include "Unprivileged.h"

#include <QLocale>
#include <QTest>
#include <QtEndian>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <variant>

using namespace orvane;
using orvane::test::ScratchDir;
using orvane::test::Unprivileged;

namespace {

// The events of one scan, in order.
class Recorder final : public ScanContinuation {
public:
    // The walk is thus never cut short, and the recorded events are those of a whole scan.
    bool isCancelled() const override { return false; }
    void send(ScanEvent&& event) override { events.push_back(std::move(event)); }
    void finish() override { ++finishes; }

    const ScanEvent::Completed* completed() const {
        for (const ScanEvent& event : events) {
            if (const auto* completed = std::get_if<ScanEvent::Completed>(&event.value))
                return completed;
        }
        return nullptr;
    }

    std::vector<ScanEvent> events;
    int finishes = 0;
};

// Everything the application sees of a finished scan: the settled tree node by node in its order
// (path below the root, kind, size, flags, time, inode, why the size is not the length), its device,
// the item count and the errors.
QByteArray outcome(const std::vector<ScanEvent>& events, const QByteArray& root) {
    // Node lines keep the tree's order, but errors are sorted apart from them, since two walks of
    // the same folders may meet their errors in a different order.
    QByteArrayList lines;
    QByteArrayList errors;
    for (const ScanEvent& event : events) {
        if (const auto* error = std::get_if<ScanEvent::Error>(&event.value))
            errors << "error " + error->path.mid(root.size()) + ": " + error->message.toUtf8();
    }
    std::sort(errors.begin(), errors.end());
    const ScanEvent::Completed* completed = nullptr;
    for (const ScanEvent& event : events) {
        if (const auto* found = std::get_if<ScanEvent::Completed>(&event.value))
            completed = found;
    }
    // Two scans that both failed alike would compare equal here, so a test that compares outcomes
    // must also check that there was a tree.
    if (!completed)
        return "no tree\n" + errors.join('\n');
    lines << "items " + QByteArray::number(completed->itemCount);
    // Both sides of a comparison are built by this same call, so a difference in the text comes
    // from the events.
    const FileNodePtr tree = ScanCoordinator::buildTree(completed->root, completed->notes);
    lines << "device " + QByteArray::number(tree->tree().device());
    // A stack in place of recursion, since one fixture nests folders 3000 deep. The last entry is
    // taken first, and children are pushed from last to first, so the first child comes out next
    // and its whole subtree is written before its siblings.
    std::vector<const FileNode*> pending{tree.get()};
    while (!pending.empty()) {
        const FileNode* node = pending.back();
        pending.pop_back();
        // The root's own path is cut to nothing, so for a root "/t" named "r" the line begins "/
        // r", while its file "/t/a" begins "/a a". The name is written beside the path because the
        // two can differ for the root.
        QByteArray line =
            node->path().mid(root.size()) + (node->isDirectory() ? "/ " : " ") + node->name() +
            " size=" + QByteArray::number(node->size()) + " files=" + QByteArray::number(node->fileCount()) +
            (node->isRestricted() ? " restricted" : "") +
            (node->isConsolidated() ? " consolidated " + QByteArray::number(node->filesStoodFor()) : "") +
            " mtime=" + (node->lastModified() ? QByteArray::number(*node->lastModified(), 'f', 9) : "-") +
            " inode=" + QByteArray::number(node->inode());
        // Only nodes that have a reason get this ending: either their length in bytes, or the path
        // below the root at which the size is counted instead.
        if (const std::optional<FileTree::SizeReason> reason = tree->tree().sizeReason(*node))
            line += reason->length ? " length " + QByteArray::number(*reason->length)
                                   : " counted at " + reason->countedAt.mid(root.size());
        lines << line;
        const FileNode::Children children = node->children();
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            pending.push_back(*child);
    }
    return (lines + errors).join('\n');
}

// Runs the helper on `folder` as the test user; its standard output and its exit code.
struct HelperRun {
    QByteArray output;
    // Stays -1 when the pipes could not be made, and is set to -1 when a signal ended the helper,
    // so it cannot be mistaken for an exit code.
    int exitCode = -1;
};

// Forks, puts the helper in the child's place with both its outputs on pipes, reads them to their
// ends and only then collects the exit code. Waiting before reading would hang on a long stream:
// the helper would block on a full pipe and never exit.
HelperRun runHelper(const QByteArrayList& arguments, QByteArray* errors = nullptr) {
    int output[2];
    int errorPipe[2];
    // Close-on-exec keeps the pipes' own descriptors out of the helper. The copies that dup2()
    // makes do not inherit the flag, so standard output and standard error stay open there.
    if (pipe2(output, O_CLOEXEC) != 0 || pipe2(errorPipe, O_CLOEXEC) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(output[1], STDOUT_FILENO);
        dup2(errorPipe[1], STDERR_FILENO);
        std::vector<char*> argv{const_cast<char*>(ORVANE_SCAN_HELPER)};
        for (const QByteArray& argument : arguments)
            argv.push_back(const_cast<char*>(argument.constData()));
        // execv() finds the end of the arguments by this null pointer. The program's own path
        // stands first, as argv[0], so the helper sees `arguments` from argv[1] on.
        argv.push_back(nullptr);
        execv(ORVANE_SCAN_HELPER, argv.data());
        // Reached only when execv() fails. _exit() leaves without running the exit handlers or
        // flushing the buffers that the child has copied from the test process.
        _exit(127);
    }
    // The parent must give up its write ends, or the reads below would never see the end of the
    // stream, even after the helper has gone.
    close(output[1]);
    close(errorPipe[1]);
    HelperRun run;
    char buffer[65536];
    for (ssize_t count; (count = read(output[0], buffer, sizeof buffer)) > 0;)
        run.output.append(buffer, count);
    QByteArray errorText;
    for (ssize_t count; (count = read(errorPipe[0], buffer, sizeof buffer)) > 0;)
        errorText.append(buffer, count);
    close(output[0]);
    close(errorPipe[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (errors)
        *errors = errorText;
    return run;
}

// Feeds `stream` to a reader in pieces of `pieceSize` bytes and returns the events it gave out,
// those before a failure included. `failure` receives the reader's message, which is empty after a
// good stream. The locale is the one the walks here use, because outcome() compares error messages
// word for word.
std::vector<ScanEvent> read(const QByteArray& stream, qsizetype pieceSize, QString* failure = nullptr) {
    std::vector<ScanEvent> events;
    ScanStreamReader reader(QLocale(QLocale::English),
                            [&](ScanEvent&& event) { events.push_back(std::move(event)); });
    bool ok = true;
    // The last piece may be shorter: 12 bytes in pieces of 5 go in as 5, 5 and 2. Feeding stops at
    // the first refusal, and end() is called only if there was none. An empty stream skips the
    // loop, so that end() alone judges it.
    for (qsizetype at = 0; ok && at < stream.size(); at += pieceSize)
        ok = reader.feed(QByteArrayView(stream).sliced(at, std::min(pieceSize, stream.size() - at)));
    ok = ok && reader.end();
    if (failure)
        *failure = reader.failure();
    return events;
}

// A QVERIFY that fails here only returns from this function, and the caller runs on;
// QTest::currentTestFailed() tells it of the failure. The same holds for makeFixture().
void makeFiles(const QByteArray& folder, int count, qint64 size, const QByteArray& prefix = "f") {
    for (int i = 0; i < count; ++i) {
        const int fd = open((folder + '/' + prefix + QByteArray::number(i)).constData(),
                            O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        QVERIFY(fd >= 0);
        // The bytes are really written, so these files have no holes. With a size of 0 the write
        // returns 0 and the check still passes.
        QVERIFY(write(fd, QByteArray(size, 'x').constData(), std::size_t(size)) == size);
        close(fd);
    }
}

// Builds the fixture `name` below `root`, readable by the test user except where it says otherwise.
void makeFixture(const QByteArray& name, const ScratchDir& dir, const QByteArray& root) {
    // `root` must be the folder "tree" of `dir`: the branches below reach the same place both by
    // `root` and by names such as "tree/b".
    QVERIFY(mkdir(root.constData(), 0755) == 0);
    if (name == "hard links") {
        makeFiles(root, 3, 5000);
        QVERIFY(dir.makeDir("tree/b") && dir.makeDir("tree/c"));
        QVERIFY(link((root + "/f0").constData(), (root + "/b/same").constData()) == 0);
        QVERIFY(link((root + "/f0").constData(), (root + "/c/again").constData()) == 0);
        // Links among folded files: 60 in one folder, each linking a file of another.
        QVERIFY(dir.makeDir("tree/many"));
        // Files f50 to f59 each get a second name, l50 to l59, in folder c.
        makeFiles(root + "/many", 60, 100);
        for (int i = 50; i < 60; ++i)
            QVERIFY(link((root + "/many/f" + QByteArray::number(i)).constData(),
                         (root + "/c/l" + QByteArray::number(i)).constData()) == 0);
    } else if (name == "folded links beyond a record") {
        // More folded hard links in one folder than one record of the stream holds.
        QVERIFY(dir.makeDir("tree/data") && dir.makeDir("tree/links"));
        makeFiles(root + "/data", 1, 4096);
        const QByteArray target = root + "/data/f0";
        // The names alone come to over 1.2 million bytes: 12,000 links of 100 letters and a number
        // each.
        const QByteArray longName(100, 'l');
        for (int i = 0; i < 12'000; ++i)
            QVERIFY(link(target.constData(),
                         (root + "/links/" + longName + QByteArray::number(i)).constData()) == 0);
    } else if (name == "sparse files") {
        QVERIFY(dir.makeFile("tree/hole", 10'000'000));
        QVERIFY(dir.makeFile("tree/d/empty-but-long", 1 << 20));
        makeFiles(root, 2, 3);
    } else if (name == "folded files") {
        QVERIFY(dir.makeDir("tree/wide"));
        // The folder has 1284 files, 1234 of them past the first 50; the root gets 2 past its
        // first 50.
        makeFiles(root + "/wide", 1234 + 50, 7);
        makeFiles(root, 52, 1);
        // Past the first 50, empty files leave no node, and count all the same.
        QVERIFY(dir.makeDir("tree/empty"));
        makeFiles(root + "/empty", 60, 0);
    } else if (name == "names not UTF-8") {
        // None of these names is valid UTF-8, so a passage through decoded text on either side
        // would change their bytes and show up in the comparison. The link's target does not
        // exist.
        QVERIFY(dir.makeFile("tree/caf\xe9", 10));
        QVERIFY(dir.makeFile("tree/\xff\xfe/\x80name", 20));
        QVERIFY(symlink("\xe9nowhere", (root + "/link\xe9").constData()) == 0);
    } else if (name == "chain of 3000 long names") {
        const QByteArray component(200, 'n');
        // The deepest path is about 603,000 bytes long (3000 times 201), far beyond what one
        // system call accepts, so each level is made relative to the descriptor of its parent.
        int fd = open(root.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (int level = 0; level < 3000 && fd >= 0; ++level) {
            const int file = openat(fd, "f", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            QVERIFY(file >= 0 && write(file, "ab", 2) == 2);
            close(file);
            // A failure leaves -1, which ends the loop and fails the check after it. The parent's
            // descriptor is closed at every level, so the depth does not use up the process's open
            // files.
            const int child = mkdirat(fd, component.constData(), 0755) == 0
                                  ? openat(fd, component.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                                  : -1;
            close(fd);
            fd = child;
        }
        QVERIFY(fd >= 0);
        close(fd);
    } else if (name == "unreadable folder") {
        QVERIFY(dir.makeFile("tree/open/seen", 100));
        QVERIFY(dir.makeFile("tree/closed/hidden", 100));
        QVERIFY(dir.makeFile("tree/closed/deeper/hidden", 100));
        // Mode 0: closed to the test user even where it owns the folder.
        QVERIFY(chmod((root + "/closed").constData(), 0) == 0);
    } else {
        QFAIL("no such fixture");
    }
}

// The stream of a small finished scan, as the helper writes it.
QByteArray sampleStream() {
    ScratchDir dir;
    dir.makeFile("a/x", 10);
    dir.makeFile("a/y", 20);
    dir.makeFile("b", 30);
    Recorder recorder;
    // Two files in folder a and one beside it, 60 bytes in all, which is the total that
    // readsInAnyPieces() looks for.
    ParallelFileScanner(2).scan(dir.path(), QLocale(QLocale::English), recorder);
    QByteArray stream;
    // The comma appends the bytes first and then returns true, which tells the writer that they
    // were taken.
    ScanStreamWriter writer([&](QByteArrayView bytes) { return stream.append(bytes), true; });
    writer.writeHeader();
    for (const ScanEvent& event : recorder.events)
        writer.write(event);
    return stream;
}

// A record is a four-byte little-endian length, the kind and the payload. The length counts the
// kind but not itself: the payload "x" gives a length of 2 and a record of 6 bytes.
QByteArray record(std::uint8_t kind, const QByteArray& payload) {
    QByteArray bytes(4, Qt::Uninitialized);
    qToLittleEndian(quint32(payload.size() + 1), bytes.data());
    return bytes + char(kind) + payload;
}

// The start of the tree "/t" on device 300.
QByteArray treeRecord() {
    // The device comes before the path and takes two bytes, as 300 does not fit into one.
    return record(4, "\xac\x02/t");
}

// A stream made by hand: the tree "/t" of one linked file "a" (5 bytes, inode 7) in its root "r"
// (inode 8). The broken streams below are near-copies of it.
QByteArray smallestTree() {
    // The payload's length is given as 13 because it contains zero bytes, at the first of which a
    // plain C string would end. The literal is split before the "a" because that letter is also a
    // hex digit and would be read as part of the escape before it.
    return ScanStreamFormat::Magic.toByteArray() + char(ScanStreamFormat::Version) + treeRecord() +
           record(5, QByteArray("\x20\x01"
                                "a\x05\x07"
                                "\x02\x01r\x05\x08\x01\x00\x00",
                                13)) +
           record(6, QByteArray(8, '\0') + '\x01');
}

// Offset of the last record (the completion) in `stream`.
qsizetype lastRecordAt(const QByteArray& stream) {
    // The header is 18 letters of magic and one version byte. sizeof gives 19 because it counts
    // the literal's closing zero, which here makes up for the version byte.
    qsizetype at = qsizetype(sizeof("ORVANE-SCAN-STREAM"));
    qsizetype last = at;
    while (at < stream.size()) {
        last = at;
        // Steps over the four length bytes and what they count, without looking at the contents.
        // This needs a whole stream; without any record the result is the header's size.
        at += 4 + qFromLittleEndian<quint32>(stream.constData() + at);
    }
    return last;
}

} // namespace

// QTest runs the private slots one after another. A slot ending in _data fills the table for the
// slot of the same name, which then runs once for each row.
class tst_ScanStream : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sameTreeAsOwnScan_data();
    void sameTreeAsOwnScan();
    void readsInAnyPieces();
    void readsTheSmallestTree();
    void brokenStreamGivesNoTree_data();
    void brokenStreamGivesNoTree();
    void helperRefusesBadArguments_data();
    void helperRefusesBadArguments();
    void helperStopsWhenOutputCloses();
};

void tst_ScanStream::sameTreeAsOwnScan_data() {
    QTest::addColumn<QByteArray>("fixture");
    for (const char* name : {"hard links", "folded links beyond a record", "sparse files", "folded files",
                             "names not UTF-8", "chain of 3000 long names", "unreadable folder"})
        QTest::newRow(name) << QByteArray(name);
}

void tst_ScanStream::sameTreeAsOwnScan() {
    QFETCH(QByteArray, fixture);
    ScratchDir dir(ScratchDir::Place::Disk);
    // The walks run as another user, who must be able to enter the scratch folder.
    QVERIFY(chmod(dir.path().constData(), 0755) == 0);
    const QByteArray root = dir.filePath("tree");
    makeFixture(fixture, dir, root);
    // A check that failed inside makeFixture() has not stopped this function, and a half-made tree
    // would only lead to misleading differences.
    if (QTest::currentTestFailed())
        return;

    // Both as the test user: the window's own walk, and the helper's stream read back.
    const std::optional<QByteArray> own = Unprivileged::run([&] {
        // The events are turned into text inside the call, since a byte array is all it hands
        // back.
        Recorder recorder;
        ParallelFileScanner().scan(root, QLocale(QLocale::English), recorder);
        return outcome(recorder.events, root);
    });
    const std::optional<QByteArray> stream = Unprivileged::run([&] {
        const HelperRun run = runHelper({root});
        // A failed helper is replaced by text that is no stream, so the reader reports a failure,
        // and partial output cannot pass for a result.
        return run.exitCode == 0 ? run.output : QByteArray("exit " + QByteArray::number(run.exitCode));
    });
    QVERIFY(own && stream);
    QString failure;
    const std::vector<ScanEvent> events = read(*stream, 65536, &failure);
    QCOMPARE(failure, QString());
    QCOMPARE(outcome(events, root), *own);
    // Two walks that both ended without a tree would have compared equal above.
    QVERIFY(own->startsWith("items "));
    // The walk's identities are there to compare, not zeros on both sides.
    struct stat rootStatus {};
    QCOMPARE(stat(root.constData(), &rootStatus), 0);
    QVERIFY(own->contains("\ndevice " + QByteArray::number(quint64(rootStatus.st_dev)) + '\n'));
    QVERIFY(own->contains(" inode=" + QByteArray::number(quint64(rootStatus.st_ino)) + '\n'));
    // Each hidden file has 100 bytes, so a size of 0 shows that nothing below the closed folder
    // was counted.
    if (fixture == "unreadable folder")
        QVERIFY(own->contains("/closed/ closed size=0 files=0 restricted"));
}

void tst_ScanStream::readsInAnyPieces() {
    const QByteArray stream = sampleStream();
    // With an empty root nothing is cut from the paths. They can be compared in full, as every
    // reading is of the same bytes.
    const QByteArray whole = outcome(read(stream, stream.size()), "");
    QVERIFY(whole.contains("size=60"));
    // One byte at a time splits every length, number and name; the other sizes move the cuts to
    // different places, and some pieces may hold the end of one record and the start of the next.
    for (const qsizetype piece : {1, 3, 7, 64})
        QCOMPARE(outcome(read(stream, piece), ""), whole);
}

void tst_ScanStream::readsTheSmallestTree() {
    QString failure;
    const std::vector<ScanEvent> events = read(smallestTree(), 5, &failure);
    QCOMPARE(failure, QString());
    // The tree's path "/t" comes from its own record and the name "r" from the root's node, which
    // is why the two differ. A missing time is written as "-".
    QCOMPARE(outcome(events, "/t"), QByteArray("items 1\n"
                                               "device 300\n"
                                               "/ r size=5 files=1 mtime=- inode=8\n"
                                               "/a a size=5 files=1 mtime=- inode=7"));
}

void tst_ScanStream::brokenStreamGivesNoTree_data() {
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QString>("message");
    const QByteArray good = sampleStream();
    const QString truncated = ScanStreamReader::truncatedMessage();
    const QString garbled = ScanStreamReader::garbledMessage();
    const qsizetype header = qsizetype(sizeof("ORVANE-SCAN-STREAM"));
    const qsizetype completion = lastRecordAt(good);

    // These first rows end too early but are right as far as they go, which must give the
    // truncated message. The later ones contain something that no good stream has, and must give
    // the garbled one.
    QTest::newRow("empty") << QByteArray() << truncated;
    QTest::newRow("half a header") << good.left(8) << truncated;
    QTest::newRow("header only") << good.left(header) << truncated;
    // Nine bytes take in the first record's length and kind and reach into its payload.
    QTest::newRow("cut inside a record") << good.left(header + 9) << truncated;
    QTest::newRow("cut before the completion") << good.left(completion) << truncated;
    QTest::newRow("last byte missing") << good.chopped(1) << truncated;

    QTest::newRow("another format") << QByteArray("GIF89a") + good.mid(6) << garbled;
    // Only the last byte of the header changes, the version, while the magic stays right.
    QTest::newRow("another version") << QByteArray(good).replace(header - 1, 1, "\x07") << garbled;
    QTest::newRow("unknown record") << good.left(header) + record(42, "x") + good.mid(header) << garbled;
    // Even a record without payload has a length of 1, for its kind, so 0 cannot occur.
    QTest::newRow("empty record") << good.left(header) + QByteArray(4, '\0') + good.mid(header) << garbled;
    // The announced length is 2,147,483,647 bytes. It must be refused at once: a reader that
    // waited for them would find the stream ended and call it truncated.
    QTest::newRow("record longer than any")
        << good.left(header) + QByteArray("\xff\xff\xff\x7f\x05") << garbled;
    QTest::newRow("nodes before their tree") << good.left(header) + record(5, "\x00\x01z\x01") << garbled;
    QTest::newRow("completion without a tree") << good.left(header) + good.mid(completion) << garbled;
    // The completion before the extra record is good, so this row also requires the reader to hold
    // the finished tree back until end() has confirmed that nothing follows.
    QTest::newRow("record after the completion") << good + record(3, {}) << garbled;
    const QByteArray tree = treeRecord();
    const QByteArray end = record(6, QByteArray(8, '\0') + '\x01');
    QTest::newRow("tree without its device") << good.left(header) + record(4, {}) << garbled;
    // A folder's node comes after those of its children, and here none stands before the root.
    QTest::newRow("folder of more children than there are")
        << good.left(header) + tree + record(5, QByteArray("\x02\x01r\x00\x07\x01", 6)) + end << garbled;
    // The file has 5 bytes, as in smallestTree(), but its folder claims 6.
    QTest::newRow("folder size not its children's")
        << good.left(header) + tree +
               record(5, QByteArray("\x00\x01"
                                    "a\x05\x07"
                                    "\x02\x01r\x06\x08\x01\x00\x00",
                                    13)) +
               end
        << garbled;
    // The folder's size is right, 5 + 5 = 10, so the size check cannot be what refuses this tree.
    QTest::newRow("folder naming one child twice")
        << good.left(header) + tree +
               record(5, QByteArray("\x00\x01"
                                    "a\x05\x07"
                                    "\x00\x01"
                                    "b\x05\x09"
                                    "\x02\x01r\x0a\x08\x02\x00\x00\x00",
                                    19)) +
               end
        << garbled;
    // Differs from smallestTree() in the file's inode, which is 0 in place of 7.
    QTest::newRow("linked file without an inode") << good.left(header) + tree +
                                                         record(5, QByteArray("\x20\x01"
                                                                              "a\x05\x00"
                                                                              "\x02\x01r\x05\x08\x01\x00\x00",
                                                                              13)) +
                                                         end
                                                  << garbled;
    QTest::newRow("unknown node flag") << good.left(header) + tree +
                                              record(5, QByteArray("\x80\x01"
                                                                   "a\x05",
                                                                   4)) +
                                              end
                                       << garbled;
    QTest::newRow("restricted file") << good.left(header) + tree +
                                            record(5, QByteArray("\x08\x01"
                                                                 "a\x05",
                                                                 4)) +
                                            end
                                     << garbled;
    QTest::newRow("folded link with no other files before it")
        << good.left(header) + tree + record(5, QByteArray("\x03\x01\x01\x01n", 5)) + end << garbled;
    QTest::newRow("folded link counting more than its node") << good.left(header) + tree +
                                                                    record(5, QByteArray("\x01\x05\x02"
                                                                                         "\x03\x01\x09\x01n",
                                                                                         8)) +
                                                                    end
                                                             << garbled;
    QTest::newRow("root is a file") << good.left(header) + tree +
                                           record(5, QByteArray("\x00\x01"
                                                                "a\x05\x07",
                                                                5)) +
                                           end
                                    << garbled;
    // The record itself is whole, with a correct length, so the number has to be refused for
    // running on and not for want of bytes.
    QTest::newRow("number without end") << good.left(header) + record(1, QByteArray(12, '\xff')) << garbled;
}

void tst_ScanStream::brokenStreamGivesNoTree() {
    QFETCH(QByteArray, stream);
    QFETCH(QString, message);
    QString failure;
    const std::vector<ScanEvent> events = read(stream, 5, &failure);
    QCOMPARE(failure, message);
    // Errors and progress may have been given out before the fault was met, but never a finished
    // tree.
    for (const ScanEvent& event : events)
        QVERIFY(!std::holds_alternative<ScanEvent::Completed>(event.value));
}

void tst_ScanStream::helperRefusesBadArguments_data() {
    QTest::addColumn<QByteArrayList>("arguments");
    QTest::addColumn<QByteArray>("reason");
    QTest::newRow("none") << QByteArrayList{} << QByteArray("expected one argument");
    QTest::newRow("two") << QByteArrayList{"/", "/tmp"} << QByteArray("expected one argument");
    QTest::newRow("relative") << QByteArrayList{"tmp"} << QByteArray("not an absolute path: tmp");
    QTest::newRow("missing") << QByteArrayList{"/nonexistent/orvane"}
                             << QByteArray("No such file or directory: /nonexistent/orvane");
    QTest::newRow("a file") << QByteArrayList{"/etc/hostname"} << QByteArray("not a folder: /etc/hostname");
    // The link leads to a real folder, so the refusal shows that the helper does not follow a link
    // given as its argument.
    QTest::newRow("a link to a folder") << QByteArrayList{"/proc/self/cwd"} << QByteArray("not a folder");
}

void tst_ScanStream::helperRefusesBadArguments() {
    QFETCH(QByteArrayList, arguments);
    QFETCH(QByteArray, reason);
    QByteArray errors;
    const HelperRun run = runHelper(arguments, &errors);
    // Exit code 2 stands for refused arguments. Nothing may reach standard output, where a caller
    // expects a stream; the reason goes to standard error.
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.output, QByteArray());
    QVERIFY2(errors.contains(reason), errors.constData());
}

void tst_ScanStream::helperStopsWhenOutputCloses() {
    // More stream than the helper's pipe holds (a megabyte): the helper is still writing when the
    // reader goes.
    ScratchDir dir;
    QVERIFY(dir.makeDir("big"));
    const QByteArray longName = QByteArray(200, 'n') + '-';
    // 8000 files in all, with names of more than 200 bytes each.
    for (int folder = 0; folder < 100; ++folder) {
        const QByteArray path = dir.filePath("big/d" + QByteArray::number(folder));
        QVERIFY(mkdir(path.constData(), 0755) == 0);
        makeFiles(path, 80, 1, longName);
    }
    int output[2];
    // The helper must not inherit the read end. If it held one itself, the pipe would still have a
    // reader after the test closes its own, and the helper's writes would block instead of
    // failing.
    QVERIFY(pipe2(output, O_CLOEXEC) == 0);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(output[1], STDOUT_FILENO);
        const QByteArray root = dir.filePath("big");
        execl(ORVANE_SCAN_HELPER, ORVANE_SCAN_HELPER, root.constData(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(output[1]);
    char header[19];
    // Returns once the helper has begun its stream, so the close below meets a running walk or
    // write. The int argument selects the system's read() and not the function of that name above.
    QCOMPARE(read(output[0], header, sizeof header), ssize_t(sizeof header));
    close(output[0]);
    int status = 0;
    QCOMPARE(waitpid(pid, &status, 0), pid);
    // Writing to a pipe without a reader kills a process by SIGPIPE unless it handles or ignores
    // the signal. The helper has to end by itself, with exit code 3, which sets this case apart
    // from the 2 for bad arguments.
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 3);
}

QTEST_GUILESS_MAIN(tst_ScanStream)
#include "tst_ScanStream.moc"
