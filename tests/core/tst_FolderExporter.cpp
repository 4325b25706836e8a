#include "exchange/ExportWriter.h"
#include "exchange/FolderExporter.h"

#include "ExportSupport.h"
#include "Fixtures.h"
#include "Process.h"
#include "ScopedMount.h"
#include "ScratchDir.h"
#include "Unprivileged.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTest>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <thread>

using namespace orvane;
using test::describeTree;
using test::ScratchDir;
using test::TreeOutcome;

namespace {

bool writeBytes(const QByteArray& path, qint64 size) {
    const int fd = open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    const bool written = fd >= 0 && test::Fixtures::fill(fd, size);
    if (fd >= 0)
        close(fd);
    return written;
}

// What a scan decides in every way: hard links across folders, a sparse file, a folder of folded
// files, names that are not UTF-8 or hold a newline, a link, an unreadable folder, an empty one and
// (as root) another file system's mount point with a file inside.
bool makeFixture(const ScratchDir& dir) {
    const auto path = [&](const char* relative) { return dir.filePath(relative); };
    bool made = dir.makeDir("docs") && dir.makeDir("data") && dir.makeDir("many") && dir.makeDir("empty") &&
                dir.makeDir("mnt") && writeBytes(path("docs/report"), 1000) &&
                writeBytes(path("data/original"), 5000) &&
                link(path("data/original").constData(), path("docs/hard").constData()) == 0 &&
                writeBytes(path("caf\xe9"), 10) && writeBytes(path("two\nlines"), 20) &&
                symlink("data/original", path("link").constData()) == 0 &&
                test::Fixtures::makeFiles(path("many"), 60, [](qint64 i) { return i + 1; }) &&
                dir.makeFile("locked/inside", 0) && writeBytes(path("locked/inside"), 300);
    // Sparse: a length of 10 MB of which one block is written.
    const int sparse = open(path("sparse").constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    made = made && sparse >= 0 && ftruncate(sparse, 10'000'000) == 0 && pwrite(sparse, "x", 1, 0) == 1;
    if (sparse >= 0)
        close(sparse);
    return made && chmod(path("locked").constData(), 0) == 0;
}

QByteArray scanned(const QByteArray& root) {
    TreeOutcome scan;
    test::scanFolder(root, scan);
    return describeTree(scan.tree);
}

QByteArray opened(const QByteArray& exportFile) {
    TreeOutcome read;
    test::readExport(exportFile, read);
    return read.tree ? describeTree(read.tree) : read.errors.join('\n');
}

bool isNamedPipe(const QByteArray& path) {
    struct stat status {};
    return lstat(path.constData(), &status) == 0 && S_ISFIFO(status.st_mode);
}

// A named pipe alone in a scratch folder, and the read end a test may open on it without waiting.
struct NamedPipe {
    ScratchDir folder;
    QByteArray path = folder.filePath("pipe");
    int reader = -1;

    NamedPipe() { QVERIFY(mkfifo(path.constData(), 0600) == 0); }
    ~NamedPipe() {
        if (reader >= 0)
            close(reader);
    }
    NamedPipe(const NamedPipe&) = delete;
    NamedPipe& operator=(const NamedPipe&) = delete;

    bool openReader() {
        reader = open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        return reader >= 0;
    }
};

// Reads `fd`, a named pipe's read end opened without waiting, until `isWritten` and its writer has
// closed it.
QByteArray readPipe(int fd, const std::atomic<bool>& isWritten) {
    QByteArray content;
    char buffer[65536];
    while (true) {
        const bool wasWritten = isWritten;
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got > 0) {
            content.append(buffer, got);
        } else if (got == 0 && wasWritten) {
            return content;
        } else {
            pollfd readable{fd, POLLIN, 0};
            poll(&readable, 1, 10);
        }
    }
}

bool hasProgram(const char* name) {
    return !QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty();
}

} // namespace

class tst_FolderExporter : public QObject {
    Q_OBJECT

    ScratchDir m_dir;
    ScratchDir m_out;
    std::optional<test::ScopedMount> m_mount;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(makeFixture(m_dir));
        m_mount.emplace(test::ScopedMount::tmpfs(m_dir.filePath("mnt"), "size=1m"));
        if (m_mount->isMounted())
            QVERIFY(writeBytes(m_dir.filePath("mnt/inside"), 4000));
        QVERIFY(test::Unprivileged::handOver(m_out.path()));
    }

    // Orvane's export of the fixture, read back by Orvane, is the tree a scan makes, as a user who
    // cannot read the locked folder sees both: the same items, nodes and bytes, the locked folder
    // restricted. Both run in processes of that user's (the exporter's workers are threads, which a
    // forked child of this process should not start); the whole tree is compared by the tests below.
    void roundTripEqualsScan() {
        const QByteArray exportFile = m_out.filePath("orvane.json");
        const auto asUser = [](QStringList command) {
            if (geteuid() != 0) {
                const QString program = command.takeFirst();
                return test::runProcess(program, command);
            }
            const QString user = QString::number(test::Unprivileged::uid());
            return test::runProcess(QStringLiteral("setpriv"),
                                    QStringList{"--reuid=" + user, "--regid=" + user, "--clear-groups"} +
                                        command);
        };
        const test::ProcessResult orvane =
            asUser({QStringLiteral(ORVANE_EXECUTABLE), "--export", QFile::decodeName(exportFile),
                    QFile::decodeName(m_dir.path())});
        QVERIFY2(orvane.succeeded(), orvane.errors.constData());
        const test::ProcessResult scan =
            asUser({QStringLiteral(ORVANE_SCAN_BENCH), QFile::decodeName(m_dir.path())});
        QVERIFY2(scan.succeeded(), scan.errors.constData());
        const QJsonObject figures =
            QJsonDocument::fromJson(scan.output.trimmed().split('\n').last()).object();

        TreeOutcome read;
        test::readExport(exportFile, read);
        QVERIFY2(read.tree, read.errors.join('\n').constData());
        QCOMPARE(read.itemCount, qint64(figures["items"].toDouble()));
        QCOMPARE(read.tree->tree().nodeCount(), qsizetype(figures["nodes"].toDouble()));
        QCOMPARE(read.tree->size(), quint64(figures["totalBytes"].toDouble()));
        const QByteArray tree = describeTree(read.tree);
        QVERIFY2(tree.contains("locked/ size=0 restricted"), tree.constData());
        QVERIFY2(tree.contains("hard size=0 counted-at=") || tree.contains("original size=0 counted-at="),
                 tree.constData());
        QVERIFY2(tree.contains("sparse size=4096 length=10000000"), tree.constData());
        QVERIFY2(tree.contains("10 other files size="), tree.constData());
    }

    // An export written by ncdu, with or without its extended fields, opens to the tree a scan of the
    // same folder makes.
    void ncduExportOpensToTheScannedTree_data() {
        QTest::addColumn<QStringList>("options");
        QTest::newRow("extended") << QStringList{"-0", "-x", "-e"};
        QTest::newRow("plain") << QStringList{"-0", "-x"};
    }

    void ncduExportOpensToTheScannedTree() {
        QFETCH(QStringList, options);
        if (!hasProgram("ncdu"))
            QSKIP("ncdu is not installed (scripts/install-deps.sh installs it)");
        const QByteArray exportFile = m_out.filePath("ncdu.json");
        const test::ProcessResult ncdu =
            test::runProcess(QStringLiteral("ncdu"), options << "-o" << QFile::decodeName(exportFile)
                                                             << QFile::decodeName(m_dir.path()));
        QVERIFY2(ncdu.succeeded(), ncdu.errors.constData());
        QCOMPARE(opened(exportFile), scanned(m_dir.path()));
    }

    // ncdu reads Orvane's export: what it writes again from it opens to the scanned tree.
    void ncduReadsOrvaneExport() {
        if (!hasProgram("ncdu"))
            QSKIP("ncdu is not installed (scripts/install-deps.sh installs it)");
        const QByteArray exportFile = m_out.filePath("for-ncdu.json");
        const QByteArray again = m_out.filePath("from-ncdu.json");
        QVERIFY(FolderExporter::writeFile(m_dir.path(), exportFile).isComplete);
        const test::ProcessResult ncdu = test::runProcess(
            QStringLiteral("ncdu"), {"-f", QFile::decodeName(exportFile), "-o", QFile::decodeName(again)});
        QVERIFY2(ncdu.succeeded(), ncdu.errors.constData());
        QCOMPARE(opened(again), scanned(m_dir.path()));
    }

    // gdu opens Orvane's export too, and Orvane opens gdu's with the same total: gdu marks only the
    // second link of hard-linked data.
    void gduAndOrvaneReadEachOther() {
        if (!hasProgram("gdu"))
            QSKIP("gdu is not installed (scripts/install-deps.sh installs it)");
        const QByteArray exportFile = m_out.filePath("for-gdu.json");
        QVERIFY(FolderExporter::writeFile(m_dir.path(), exportFile).isComplete);
        const test::ProcessResult listing =
            test::runProcess(QStringLiteral("gdu"), {"-n", "-f", QFile::decodeName(exportFile)});
        QVERIFY2(listing.succeeded(), listing.errors.constData());
        for (const char* name : {"/many", "/docs", "sparse", "link"})
            QVERIFY2(listing.output.contains(name), listing.output.constData());

        const QByteArray gduFile = m_out.filePath("gdu.json");
        const test::ProcessResult gdu =
            test::runProcess(QStringLiteral("gdu"),
                             {"-n", "-x", "-o", QFile::decodeName(gduFile), QFile::decodeName(m_dir.path())});
        QVERIFY2(gdu.succeeded(), gdu.errors.constData());
        TreeOutcome scan;
        test::scanFolder(m_dir.path(), scan);
        TreeOutcome read;
        test::readExport(gduFile, read);
        QVERIFY2(read.tree, read.errors.join('\n').constData());
        QCOMPARE(read.tree->size(), scan.tree->size());
    }

    // `orvane --export - FOLDER` needs no display: it writes the export on standard output.
    void exportsWithoutADisplay() {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR"})
            environment.remove(QString::fromLatin1(name));
        test::ProcessOptions options;
        options.environment = environment;
        const test::ProcessResult orvane = test::runProcess(
            QStringLiteral(ORVANE_EXECUTABLE), {"--export", "-", QFile::decodeName(m_dir.path())}, options);
        QVERIFY2(orvane.succeeded(), orvane.errors.constData());
        const QByteArray exportFile = m_out.filePath("stdout.json");
        QVERIFY(test::Fixtures::writeFile(exportFile, orvane.output));
        QCOMPARE(opened(exportFile), scanned(m_dir.path()));
    }

    // Folders handed to other workers keep what a walk knows of their branch: a bind mount of an
    // ancestor is not entered, and a chain deeper than any path the kernel opens is exported whole.
    void exportsHostileBranches() {
        ScratchDir dir;
        QVERIFY(dir.makeFile("a/b/c/file", 0) && dir.makeDir("a/b/c/loop"));
        QVERIFY(writeBytes(dir.filePath("a/b/c/file"), 100));
        // Made from descriptors: the deeper paths are longer than the kernel takes.
        QVERIFY(dir.makeDir("deep"));
        int fd = open(dir.filePath("deep").constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        for (int level = 0; level < 300 && fd >= 0; ++level) {
            if (level % 50 == 0) {
                const int file = openat(fd, "file", O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
                QVERIFY(file >= 0 && test::Fixtures::fill(file, level + 1));
                close(file);
            }
            QCOMPARE(mkdirat(fd, "level-of-a-long-chain", 0755), 0);
            const int next =
                openat(fd, "level-of-a-long-chain", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            close(fd);
            fd = next;
        }
        QVERIFY(fd >= 0);
        close(fd);
        const test::ScopedMount loop = test::ScopedMount::bind(dir.filePath("a"), dir.filePath("a/b/c/loop"));
        if (!loop.isMounted())
            qInfo("the bind mount needs root: only the chain is tried");
        const QByteArray exportFile = m_out.filePath("branches.json");
        const FolderExporter::Result result = FolderExporter::writeFile(dir.path(), exportFile);
        QVERIFY2(result.isComplete, qPrintable(result.error));
        QCOMPARE(opened(exportFile), scanned(dir.path()));
    }

    // A failed export leaves the file it was to replace as it was, and nothing beside it.
    void failedExportKeepsTheOldFile() {
        ScratchDir out;
        const QByteArray exportFile = out.filePath("kept.json");
        QVERIFY(test::Fixtures::writeFile(exportFile, "old"));
        const FolderExporter::Result result =
            FolderExporter::writeFile(m_dir.filePath("no-such-folder"), exportFile);
        QVERIFY(!result.isComplete);
        QVERIFY(!result.error.isEmpty());
        QCOMPARE(test::Fixtures::readFile(exportFile), std::optional<QByteArray>("old"));
        QCOMPARE(test::Fixtures::snapshot(out.path()).count("kept.json"), 1);
        QCOMPARE(QDir(QFile::decodeName(out.path())).entryList(QDir::Files).size(), 1);
    }

    // Where no thread can be started, the export fails with that error instead of ending the process,
    // and the file it was to replace stays as it was, with nothing beside it.
    void exportWithoutThreads() {
#ifdef __SANITIZE_THREAD__
        QSKIP("ThreadSanitizer cannot start the exporter's threads in the forked unprivileged child");
#endif
        ScratchDir out;
        const QByteArray exportFile = out.filePath("kept.json");
        QVERIFY(test::Fixtures::writeFile(exportFile, "old"));
        QVERIFY(test::Unprivileged::handOver(out.path()));
        const std::optional<QByteArray> seen = test::Unprivileged::runWithoutThreads([&] {
            const FolderExporter::Result result = FolderExporter::writeFile(m_dir.path(), exportFile);
            return QByteArray(result.isComplete ? "complete: " : "failed: ") + result.error.toUtf8();
        });
        QVERIFY(seen);
        QCOMPARE(*seen, "failed: The export could not start a thread: " + QByteArray(std::strerror(EAGAIN)));
        QCOMPARE(test::Fixtures::readFile(exportFile), std::optional<QByteArray>("old"));
        QCOMPARE(QDir(QFile::decodeName(out.path())).entryList(QDir::Files).size(), 1);
    }

    // A named pipe is written into as it is, as standard output is: replacing it with a file left its
    // reader waiting for good.
    void writesIntoANamedPipe() {
        NamedPipe pipe;
        QVERIFY(pipe.openReader());
        std::atomic<bool> isWritten = false;
        FolderExporter::Result result;
        std::thread exporter([&] {
            result = FolderExporter::writeFile(m_dir.path(), pipe.path);
            isWritten = true;
        });
        const QByteArray content = readPipe(pipe.reader, isWritten);
        exporter.join();
        QVERIFY2(result.isComplete, qPrintable(result.error));
        QVERIFY(isNamedPipe(pipe.path));
        const QByteArray exportFile = m_out.filePath("from-pipe.json");
        QVERIFY(test::Fixtures::writeFile(exportFile, content));
        QCOMPARE(opened(exportFile), scanned(m_dir.path()));
    }

    // A pipe that no program reads from is refused at once and stays a pipe.
    void refusesAPipeWithoutAReader() {
        NamedPipe pipe;
        const FolderExporter::Result result = FolderExporter::writeFile(m_dir.path(), pipe.path);
        QVERIFY(!result.isComplete);
        QVERIFY2(result.error.contains(QStringLiteral("no program reads from")), qPrintable(result.error));
        QVERIFY(isNamedPipe(pipe.path));
        QCOMPARE(QDir(QFile::decodeName(pipe.folder.path()))
                     .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                     .size(),
                 1);
    }

    // A reader that stops reading leaves the export waiting in write(); a cancellation still ends it.
    void cancelsWhileThePipeIsFull() {
        ScratchDir dir;
        QVERIFY(dir.makeDir("many"));
        QVERIFY(test::Fixtures::makeFiles(dir.filePath("many"), 3000, [](qint64) { return 1; }));
        NamedPipe pipe;
        QVERIFY(pipe.openReader());
        std::atomic<bool> isCancelled = false;
        FolderExporter::Observer observer;
        observer.isCancelled = [&] { return isCancelled.load(); };
        std::atomic<bool> isDone = false;
        FolderExporter::Result result;
        std::thread exporter([&] {
            result = FolderExporter::writeFile(dir.path(), pipe.path, observer);
            isDone = true;
        });
        // Cancelled once the pipe holds more than half its buffer and no more comes (its pages are
        // not filled to the last byte).
        const int half = fcntl(pipe.reader, F_GETPIPE_SZ) / 2;
        for (int queued = 0, before = -1; !isDone && (queued <= half || queued != before);) {
            before = queued;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            QCOMPARE(ioctl(pipe.reader, FIONREAD, &queued), 0);
        }
        isCancelled = true;
        exporter.join();
        QVERIFY(!result.isComplete);
        QVERIFY(result.isCancelled);
    }

    // Names are written as their bytes; only what JSON must escape is.
    void escapesNames_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("plain") << QByteArray("report.txt") << QByteArray("report.txt");
        QTest::newRow("quote and backslash") << QByteArray("a\"b\\c") << QByteArray("a\\\"b\\\\c");
        QTest::newRow("newline and tab") << QByteArray("a\nb\tc") << QByteArray("a\\nb\\tc");
        QTest::newRow("other control bytes")
            << QByteArray("\x01\x1f\x7f") << QByteArray("\\u0001\\u001f\\u007f");
        QTest::newRow("not UTF-8") << QByteArray("caf\xe9") << QByteArray("caf\xe9");
        QTest::newRow("UTF-8") << QByteArray("caf\xc3\xa9") << QByteArray("caf\xc3\xa9");
    }

    void escapesNames() {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, written);
        QByteArray out;
        ExportWriter::appendEscaped(out, name);
        QCOMPARE(out, written);
    }

    void cleanupTestCase() {
        m_mount.reset();
    }
};

QTEST_GUILESS_MAIN(tst_FolderExporter)
#include "tst_FolderExporter.moc"
