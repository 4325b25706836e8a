/*
 * Writes export files into a scratch folder, reads them through test::readExport and checks what
 * the TreeOutcome has collected: the tree, the progress, the errors and how the read ended. Small
 * contents come from exportOf, compressed ones from running gzip or zstd, and richExport gives the
 * larger file that the compression, damage and mutation tests start from. Readable files are
 * compared with a textual description of the expected tree. Unreadable ones must end in a single
 * finish with an error and no tree, and the process's peak memory is watched meanwhile. The last
 * test goes below the reader and drains ExportInput itself.
 */
#include "exchange/ExportInput.h"
#include "exchange/ExportReader.h"
#include "exchange/FolderExporter.h"
#include "model/FileNode.h"
#include "model/FileTree.h"

#include "ExportSupport.h"
#include "Fixtures.h"
#include "Process.h"
#include "ScratchDir.h"
#include "TreeChecks.h"

#include <QRandomGenerator>
#include <QTest>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

using namespace orvane;
using test::describeTree;
using test::TreeOutcome;

namespace {

// A minimal export of the folder /srv/t holding `entries`.
QByteArray exportOf(const QByteArray& entries) {
    // `entries` comes without a leading comma: the comma after the root's info is added here, and
    // left out when there are no entries, since "[{...},]" would not be valid JSON. The two
    // closing brackets end the root folder and the document.
    return R"([1,2,{"progname":"ncdu","progver":"2.3","timestamp":1700000000},[{"name":"/srv/t"})" +
           (entries.isEmpty() ? QByteArray() : "," + entries) + "]]";
}

// Pipes the content through the program, with -c to have the result on standard output. A failed
// run gives an empty array, which a caller that depends on the result has to check for.
QByteArray compressed(const char* program, const QByteArray& content) {
    test::ProcessOptions options;
    options.input = content;
    const test::ProcessResult result = test::runProcess(QString::fromLatin1(program), {"-c"}, options);
    return result.succeeded() ? result.output : QByteArray();
}

// Linux gives ru_maxrss in KiB, hence the factor. It is the highest value since the process
// started and never falls, so only the difference between two calls says something, and memory
// that stays below an earlier peak does not show in it.
qint64 peakRssBytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_maxrss) * 1024;
}

// A valid export of some hundred entries: nested folders, hard links, a sparse file, a link,
// exclusions, read errors, extended fields: the seed of the mutations.
QByteArray richExport() {
    QByteArray entries;
    // Sixty files are more than the 50 a folder keeps singly, so folding takes part as well. The
    // lengths run from 0 to 5900 on a dsize of 4096: f40 counts its 4000 bytes, f41 has a length
    // of 4100 and counts 4096. Each entry brings its own trailing comma, so what is appended next
    // starts without one.
    for (int i = 0; i < 60; ++i)
        entries += "{\"name\":\"f" + QByteArray::number(i) + "\",\"asize\":" + QByteArray::number(i * 100) +
                   R"(,"dsize":4096,"mtime":1600000000},)";
    // "h1" in the folder "sub" and "h2" beside that folder share inode 7, which makes them one
    // file with two names in different folders. The last name has JSON escapes for a letter, a
    // newline and quotation marks, and its unknown field nests arrays and an object.
    entries +=
        R"([{"name":"sub","mode":16877},{"name":"h1","asize":5000,"dsize":8192,"ino":7,"hlnkc":true},)"
        R"({"name":"sparse","asize":1000000,"dsize":4096},{"name":"l","notreg":true}],)"
        R"([{"name":"other","read_error":true}],{"name":"h2","asize":5000,"dsize":8192,"ino":7,)"
        R"("hlnkc":true,"nlink":2},{"name":"m","excluded":"otherfs"},{"name":"p","excluded":"pattern"},)"
        "{\"name\":\"caf\\u00e9 \\n\\\"x\\\"\",\"asize\":3,\"extra\":{\"deep\":[1,[2,{\"k\":null}]]}}";
    return exportOf(entries);
}

} // namespace

class tst_ExportReader : public QObject {
    Q_OBJECT

    test::ScratchDir m_scratch;

    // The scratch folder belongs to the test object and is shared by its tests. With the default
    // name, one call after another uses the same path, so a test has to read one export before it
    // writes the next. The path is returned because error messages and the tree's origin are
    // compared with it.
    QByteArray writeExport(const QByteArray& content, const QByteArray& name = "export.json") {
        const QByteArray path = m_scratch.filePath(name);
        test::Fixtures::writeFile(path, content);
        return path;
    }

private Q_SLOTS:
    // What an export says becomes the tree a walk of the same folder would make.
    void readsWhatTheFileSays_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("tree");
        QTest::newRow("an empty folder") << exportOf({}) << QByteArray("root /srv/t\nt/ size=0\n");
        // "small" has 10 bytes on 4096 occupied and counts 10; "sparse" has 9000 on 4096 and
        // counts 4096, with its length noted beside it. The folder gets 10 + 4096 = 4106.
        QTest::newRow("a file counts the smaller of its length and what it occupies")
            << exportOf(
                   R"({"name":"small","asize":10,"dsize":4096},{"name":"sparse","asize":9000,"dsize":4096})")
            << QByteArray("root /srv/t\nt/ size=4106\n  small size=10\n  sparse size=4096 length=9000\n");
        QTest::newRow("without dsize, the length")
            << exportOf(R"({"name":"a","asize":10})") << QByteArray("root /srv/t\nt/ size=10\n  a size=10\n");
        // Either "hlnkc" or an "nlink" above 1 marks a file as hard linked. "b/x" comes first in
        // the file, but /srv/t/a/y sorts before /srv/t/b/x, so "y" gets the 100 bytes and "x" gets
        // 0 and the path where they were counted.
        QTest::newRow("hard links count once, where the path sorts first")
            << exportOf(R"([{"name":"b"},{"name":"x","asize":100,"ino":5,"hlnkc":true}],)"
                        R"([{"name":"a"},{"name":"y","asize":100,"ino":5,"nlink":2}])")
            << QByteArray("root /srv/t\nt/ size=100\n  a/ size=100\n    y size=100\n  b/ size=0\n"
                          "    x size=0 counted-at=/srv/t/a/y\n");
        // "dev" stands in the info of the folder "a" and holds for the file inside it. Inode 5
        // there and inode 5 on the root's device are two files, so both 100 bytes count.
        QTest::newRow("the same inode on another device is other data")
            << exportOf(R"([{"name":"a","dev":9},{"name":"x","asize":100,"ino":5,"hlnkc":true}],)"
                        R"({"name":"y","asize":100,"ino":5,"hlnkc":true})")
            << QByteArray("root /srv/t\nt/ size=200\n  a/ size=100\n    x size=100\n  y size=100\n");
        // Links stay in the tree at 0 bytes, whatever length they state. A folder left out as
        // another file system, under either spelling, stays as an empty folder, and one that could
        // not be read is marked restricted. "fifo", "skipped" and "gone" do not appear at all.
        QTest::newRow("links, special files, exclusions and read errors")
            << exportOf(R"({"name":"link","notreg":true,"asize":50},{"name":"fifo","mode":4516,"asize":7},)"
                        R"({"name":"ln","mode":41471,"asize":9},{"name":"mnt","excluded":"otherfs"},)"
                        R"({"name":"old","excluded":"othfs"},{"name":"skipped","excluded":"pattern"},)"
                        R"({"name":"gone","read_error":true},[{"name":"locked","read_error":true}])")
            << QByteArray("root /srv/t\nt/ size=0\n  link size=0\n  ln size=0\n  locked/ size=0 restricted\n"
                          "  mnt/ size=0\n  old/ size=0\n");
        // The lone byte 0xe9 is no valid UTF-8 and has to come through unchanged, while the JSON
        // escape for U+00E9 becomes the two bytes c3 a9.
        QTest::newRow("names are bytes: invalid UTF-8, escapes, a newline")
            << exportOf("{\"name\":\"caf\xe9\",\"asize\":1},{\"name\":\"a\\nb\\u00e9\\\"\",\"asize\":2}")
            << QByteArray("root /srv/t\nt/ size=3\n  a\nb\xc3\xa9\" size=2\n  caf\xe9 size=1\n");
        QTest::newRow("duplicate names are kept, each counted")
            << exportOf(R"({"name":"a","asize":1},{"name":"a","asize":2})")
            << QByteArray("root /srv/t\nt/ size=3\n  a size=2\n  a size=1\n");
        QTest::newRow("unknown fields, nested or not, are read over")
            << exportOf(R"({"name":"a","asize":1,"x":{"y":[1,2,{"z":[]}]},"uid":0,"w":null})")
            << QByteArray("root /srv/t\nt/ size=1\n  a size=1\n");
        // Numbering from 100 gives all names three digits, so that their order as text is also
        // their order as numbers.
        QByteArray many;
        for (int i = 0; i < 52; ++i)
            many +=
                QByteArray(i ? "," : "") + "{\"name\":\"f" + QByteArray::number(100 + i) + "\",\"asize\":1}";
        // Of the 52 files f100 to f151 the first 50 stay, and f150 and f151 become one entry of 2
        // bytes that stands for 2 files.
        QTest::newRow("the 51st file folds")
            << exportOf(many) << "root /srv/t\nt/ size=52\n  2 other files size=2 stands-for=2\n" + [] {
                   QByteArray lines;
                   for (int i = 0; i < 50; ++i)
                       lines += "  f" + QByteArray::number(100 + i) + " size=1\n";
                   return lines;
               }();
        // The name "/" is followed by the slash that marks a folder in the description, hence the
        // "//".
        QTest::newRow("the root is the file system's root")
            << QByteArray(R"([1,0,{},[{"name":"/"},{"name":"a","asize":1}]])")
            << QByteArray("root /\n// size=1\n  a size=1\n");
    }

    void readsWhatTheFileSays() {
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, tree);
        TreeOutcome outcome;
        test::readExport(writeExport(content), outcome);
        QCOMPARE(outcome.last, QByteArray("completed"));
        QCOMPARE(describeTree(outcome.tree), tree);
        // An outcome is told of its end just once; a second finish would go unnoticed if only the
        // last message were compared.
        QCOMPARE(outcome.finishes, 1);
    }

    // An export of a folder settles its hard links as a scan of the folder does, equal sizes in the
    // file's order, which is its walk's: "k" and "m" end at 0 bytes, their links counted at "a/orig",
    // and come among the empty files and the empty folder where the walk met them, and so do the links
    // among the empty entries of "k". (Two such folders: the walk meets both first among the entries
    // that end empty less often than it meets one.)
    void settlesTiesAsTheScanDoes() {
        // A scratch folder of its own, so the scan finds just what is made here. The export file
        // goes to the shared one, outside the folder being exported, and cannot become part of its
        // own content.
        test::ScratchDir dir;
        const QByteArray root = dir.filePath("t");
        QVERIFY(dir.makeDir("t/a/none") && dir.makeDir("t/k/none") && dir.makeDir("t/m") &&
                dir.makeDir("t/none"));
        QVERIFY(test::Fixtures::writeFile(root + "/a/orig", QByteArray(1000, 'x')));
        // Three names for one inode: "t/a/orig" sorts before "t/k/twin" and "t/m/twin", so the
        // 1000 bytes count in "a", and "k" and "m" are left with nothing.
        for (const char* twin : {"/k/twin", "/m/twin"})
            QVERIFY(link((root + "/a/orig").constData(), (root + twin).constData()) == 0);
        for (const char* empty : {"/e1", "/e2", "/e3", "/a/e1", "/a/e2", "/k/e1", "/k/e2", "/m/e1"})
            QVERIFY(dir.makeFile(QByteArray("t") + empty));
        // Writes an empty file just to have its path; the exporter then fills it.
        const QByteArray exportFile = writeExport({}, "folder.json");
        QVERIFY(FolderExporter::writeFile(root, exportFile).isComplete);
        TreeOutcome scan;
        test::scanFolder(root, scan);
        TreeOutcome read;
        test::readExport(exportFile, read);
        QVERIFY(scan.tree && read.tree);
        // The children are described in the tree's own order, since the order among equal sizes is
        // what this test is about.
        const QByteArray scanned = describeTree(scan.tree, test::ChildOrder::AsInTree);
        // Makes sure that the tie exists: were "k" or "m" not at 0 bytes, equal trees would say
        // nothing about how empty folders and files are ordered.
        QVERIFY2(scanned.contains("  k/ size=0\n") && scanned.contains("  m/ size=0\n"), scanned.constData());
        QCOMPARE(describeTree(read.tree, test::ChildOrder::AsInTree), scanned);
    }

    // A tree read from an export says where from, and what the header says of its making.
    void keepsTheOrigin() {
        const QByteArray path = writeExport(exportOf(R"({"name":"a","asize":1})"));
        TreeOutcome outcome;
        test::readExport(path, outcome);
        QVERIFY(outcome.tree);
        const std::optional<ExportOrigin>& origin = outcome.tree->tree().exportOrigin();
        QVERIFY(origin);
        QCOMPARE(origin->filePath, path);
        // The program's text is put together from "progname" and "progver" of the header that
        // exportOf writes.
        QCOMPARE(origin->program, QStringLiteral("ncdu 2.3"));
        QCOMPARE(origin->timestamp, std::optional<qint64>(1700000000));
        // Two different paths belong to such a tree: the origin names the export file, the tree
        // itself the folder that was exported.
        QCOMPARE(outcome.rootPath, QByteArray("/srv/t"));
        QCOMPARE(outcome.tree->path(), QByteArray("/srv/t"));
    }

    // gzip and zstd are told apart by their content, whatever the file is called.
    void readsCompressedFiles_data() {
        QTest::addColumn<QByteArray>("program");
        QTest::newRow("gzip") << QByteArray("gzip");
        QTest::newRow("zstd") << QByteArray("zstd");
    }

    void readsCompressedFiles() {
        QFETCH(QByteArray, program);
        TreeOutcome plain;
        test::readExport(writeExport(richExport()), plain);
        QCOMPARE(plain.last, QByteArray("completed"));
        const QByteArray packed = compressed(program.constData(), richExport());
        // Stops here with a clear place when gzip or zstd is not installed or fails; otherwise an
        // empty file would be read and the reader would get the blame.
        QVERIFY(!packed.isEmpty());
        TreeOutcome unpacked;
        // The name says plain JSON though the content is compressed, so the name cannot be what
        // gives the format away.
        test::readExport(writeExport(packed, "export.json"), unpacked);
        QCOMPARE(unpacked.last, QByteArray("completed"));
        QCOMPARE(describeTree(unpacked.tree), describeTree(plain.tree));
        // Two compressed streams one after the other are one export, as zcat and zstdcat read them.
        const qsizetype half = richExport().size() / 2;
        TreeOutcome joined;
        // The cut is made at the middle byte without regard to entries, so a name or number may
        // start in one stream and go on in the next. The reader has to see both halves as one
        // text.
        test::readExport(writeExport(compressed(program.constData(), richExport().first(half)) +
                                     compressed(program.constData(), richExport().sliced(half))),
                         joined);
        QCOMPARE(describeTree(joined.tree), describeTree(plain.tree));
    }

    // Progress like a walk's: every 200 items, with the path of the file being read.
    void reportsProgress() {
        QByteArray entries;
        for (int i = 0; i < 450; ++i)
            entries += QByteArray(i ? "," : "") + "{\"name\":\"f" + QByteArray::number(i) + "\",\"asize\":1}";
        TreeOutcome outcome;
        test::readExport(writeExport(exportOf("[{\"name\":\"d\"}," + entries + "]")), outcome);
        // The names count from f0, so f199 is the 200th file and f399 the 400th. The next report
        // would be due at 600, beyond the end of this file.
        QCOMPARE(outcome.progress, QByteArrayList({"200 /srv/t/d/f199", "400 /srv/t/d/f399"}));
        // One more than the 450 files, although there are two folders, "d" and the root.
        QCOMPARE(outcome.itemCount, qint64(451));
    }

    void stopsWhenCancelled() {
        QByteArray entries;
        for (int i = 0; i < 100; ++i)
            entries += QByteArray(i ? "," : "") + "{\"name\":\"f" + QByteArray::number(i) + "\",\"asize\":1}";
        // The number handed to the outcome is what makes this read end as cancelled: the file
        // itself is complete and valid. A cancelled read hands over no tree, and nothing may be
        // sent after its one finish.
        TreeOutcome outcome(10);
        test::readExport(writeExport(exportOf(entries)), outcome);
        QCOMPARE(outcome.last, QByteArray("cancelled"));
        QVERIFY(!outcome.tree);
        QCOMPARE(outcome.finishes, 1);
        QCOMPARE(outcome.sentAfterFinish, 0);
    }

    // Damaged and hostile files end the read with one clear error, never a crash, with memory bounded
    // by the guards whatever the file says.
    void rejectsHostileFiles_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("error");
        const QByteArray valid = richExport();
        // The content of this row is not used: rejectsHostileFiles knows the row by its name and
        // takes a path where no file was written. Renaming the row here means renaming it there.
        QTest::newRow("no such file") << QByteArray() << QStringLiteral("could not be read: No such file");
        QTest::newRow("empty") << QByteArray("")
                               << QStringLiteral("ends before its tree does (after 0 bytes)");
        QTest::newRow("truncated") << valid.first(valid.size() / 2)
                                   << QStringLiteral("ends before its tree does");
        QTest::newRow("invalid JSON") << exportOf(R"({"name":"a",})") << QStringLiteral("not valid JSON");
        // The length is given because the text holds a NUL, where a plain const char* would end.
        // The 14 bytes run to the closing brace.
        QTest::newRow("a NUL byte") << exportOf(QByteArray("{\"name\":\"a\0b\"}", 14))
                                    << QStringLiteral("not valid JSON: Missing a closing quotation mark");
        QTest::newRow("trailing garbage") << exportOf({}) + " x" << QStringLiteral("not valid JSON");
        QTest::newRow("another document")
            << QByteArray(R"({"name":"/"})") << QStringLiteral("does not start with an array");
        QTest::newRow("format version 2") << QByteArray(R"([2,0,{},[{"name":"/x"}]])")
                                          << QStringLiteral("format version is 2; only version 1");
        QTest::newRow("minor version out of range")
            << QByteArray(R"([1,10001,{},[{"name":"/x"}]])") << QStringLiteral("minor format version");
        QTest::newRow("no tree") << QByteArray(R"([1,0,{}])") << QStringLiteral("holds no tree");
        QTest::newRow("something after the tree") << QByteArray(R"([1,0,{},[{"name":"/x"}],5])")
                                                  << QStringLiteral("stands where the format has none");
        // A folder is an array whose first element is the object that describes it. Here the inner
        // array comes first instead.
        QTest::newRow("a folder without its info")
            << QByteArray(R"([1,0,{},[[{"name":"x"}]]])") << QStringLiteral("does not start with its info");
        QTest::newRow("a number in a folder") << exportOf("7") << QStringLiteral("no entry");
        QTest::newRow("an entry without a name")
            << exportOf(R"({"asize":1})") << QStringLiteral("without a name");
        QTest::newRow("a name with a slash")
            << exportOf(R"({"name":"a/b"})") << QStringLiteral("no file can have");
        // Unlike the raw NUL byte above, the escape is valid JSON. The text therefore gets past
        // the parser, and it is the check of the name that has to refuse it.
        QTest::newRow("a name with NUL")
            << exportOf("{\"name\":\"a\\u0000b\"}") << QStringLiteral("no file can have");
        QTest::newRow("an empty name") << exportOf(R"({"name":""})") << QStringLiteral("no file can have");
        QTest::newRow("a name of ..") << exportOf(R"([{"name":".."}])") << QStringLiteral("no file can have");
        QTest::newRow("a name that is a number") << exportOf(R"({"name":5})") << QStringLiteral("no text");
        QTest::newRow("a negative size")
            << exportOf(R"({"name":"a","asize":-5})") << QStringLiteral("negative");
        QTest::newRow("a fraction of a byte")
            << exportOf(R"({"name":"a","asize":1.5})") << QStringLiteral("no whole number");
        // The digits are valid JSON, but the number does not fit a 64-bit integer. In the next row
        // the number is too large even for a double, and there the parser itself gives up.
        QTest::newRow("a size beyond 64 bits") << exportOf(R"({"name":"a","asize":99999999999999999999999})")
                                               << QStringLiteral("no whole number");
        QTest::newRow("a number beyond doubles")
            << exportOf(R"({"name":"a","asize":1e400})") << QStringLiteral("not valid JSON");
        // 2^63 - 1 still fits a signed 64-bit integer, so this is refused for its size and not for
        // its form.
        QTest::newRow("a size no disk holds") << exportOf(R"({"name":"a","asize":9223372036854775807})")
                                              << QStringLiteral("more than any disk holds");
        // Each size is 2^62. Five of them make 5 * 2^62, more than the 2^64 an unsigned sum can
        // hold, which would wrap round to 2^62 and look like an ordinary size. The repeated text
        // ends in a comma, so a last entry has to follow.
        QTest::newRow("sizes that add up beyond 64 bits")
            << exportOf(QByteArray(R"({"name":"a","asize":4611686018427387904},)").repeated(5) +
                        R"({"name":"b"})")
            << QStringLiteral("more than any disk holds");
        QTest::newRow("a flag that is a number")
            << exportOf(R"({"name":"a","hlnkc":1})") << QStringLiteral("wrong kind");
        // The first bracket opens the document and the second stands where the format version
        // belongs, so the read ends there and not at some depth.
        QTest::newRow("a million [") << QByteArray(1'000'000, '[')
                                     << QStringLiteral("format version is missing");
        // Opens one folder more than MaxDepth allows, then another, and closes none. The depth
        // must be what ends the read, before the missing end of the file can.
        QTest::newRow("folders nested too deep")
            << "[1,2,{}," + QByteArray(R"([{"name":"a"},)").repeated(ExportReader::MaxDepth + 1) +
                   "[{\"name\":\"a\"}"
            << QStringLiteral("nests folders more than 100000 deep");
        // Values inside a field that is read over have a depth limit of their own, apart from that
        // of folders.
        QTest::newRow("a million [ in an unknown field")
            << exportOf(R"({"name":"a","x":)" + QByteArray(1'000'000, '['))
            << QStringLiteral("nests values too deeply");
        // 2 << 20 is 2097152 bytes, twice the longest value the reader takes.
        QTest::newRow("a name of 2 MiB") << exportOf("{\"name\":\"" + QByteArray(2 << 20, 'a') + "\"}")
                                         << QStringLiteral("a value longer than 1048576 bytes");
        // 64 MiB of blanks are compressed once and the compressed bytes repeated 16 times. That
        // unpacks to 1 GiB, which the test itself never has to hold. The blanks belong to no
        // value, yet they fall under the same length limit.
        const QByteArray spaces = compressed("gzip", QByteArray(64 << 20, ' '));
        QTest::newRow("a gzip bomb of blanks")
            << compressed("gzip", R"([1,2,{},[{"name":"/x"},)") + spaces.repeated(16)
            << QStringLiteral("a value longer than 1048576 bytes");
        // An entry with its comma has 13 bytes, so 4194304 of them make 52 MiB, and 64 repeats
        // 3.25 GiB. Each entry is short and valid, so the limit on a value's length does not help
        // here and the limit on expansion has to.
        const QByteArray entries = compressed("zstd", QByteArray(R"({"name":"a"},)").repeated(4 << 20));
        QTest::newRow("a zstd bomb of entries")
            << compressed("zstd", R"([1,2,{},[{"name":"/x"},)") + entries.repeated(64)
            << QStringLiteral("expands more than 1000 times");
        // Overwrites 16 bytes in the middle and keeps the length. The start stays whole, so the
        // data is still recognised as gzip or zstd and the damage shows while it is unpacked.
        const auto damaged = [](QByteArray data) {
            return data.replace(data.size() / 2, 16, QByteArray(16, '\xff'));
        };
        QTest::newRow("damaged gzip")
            << damaged(compressed("gzip", valid)) << QStringLiteral("gzip data is damaged");
        // Thirty bytes are more than the 8 of gzip's trailer, so part of the compressed data is
        // missing too.
        QTest::newRow("truncated gzip")
            << compressed("gzip", valid).chopped(30) << QStringLiteral("compressed data ends too early");
        QTest::newRow("damaged zstd")
            << damaged(compressed("zstd", valid)) << QStringLiteral("zstd data is damaged");
    }

    void rejectsHostileFiles() {
        QFETCH(QByteArray, content);
        QFETCH(QString, error);
        // Made into a QByteArray, the row's name is compared by its text; comparing two const
        // char* would compare addresses.
        const QByteArray path = QTest::currentDataTag() == QByteArray("no such file")
                                    ? m_scratch.filePath("missing.json")
                                    : writeExport(content);
        // Taken once the content exists, so that making and writing it does not count as memory
        // used by the reader.
        const qint64 peakBefore = peakRssBytes();
        TreeOutcome outcome;
        test::readExport(path, outcome);
        QCOMPARE(outcome.last, QByteArray("error"));
        QVERIFY(!outcome.tree);
        QCOMPARE(outcome.finishes, 1);
        // The message starts with the path of the export and goes on with the reason. The table
        // has only a part of the reason, which leaves the wording around it free.
        QVERIFY2(outcome.errors.last().startsWith(path + ": "), outcome.errors.last());
        QVERIFY2(outcome.errors.last().contains(error.toUtf8()), outcome.errors.last());
        // A gigabyte of blanks or entries must not end up in memory.
        QVERIFY2(peakRssBytes() - peakBefore < qint64(256) << 20,
                 QByteArray::number(peakRssBytes() - peakBefore));
    }

    // Only a regular file is read. A named pipe without a writer held the reader in open() for good,
    // and the progress screen with it; a device or a socket is no export either.
    void refusesWhatIsNotAFile_data() {
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<QString>("error");
        QTest::newRow("a named pipe") << QByteArray("fifo") << QStringLiteral("it is a named pipe, not a");
        QTest::newRow("a socket") << QByteArray("socket") << QStringLiteral("it is a socket, not a");
        QTest::newRow("a device") << QByteArray("device") << QStringLiteral("it is a device, not a");
        QTest::newRow("a folder") << QByteArray("folder") << QStringLiteral("it is a folder, not a");
    }

    void refusesWhatIsNotAFile() {
        QFETCH(QByteArray, kind);
        QFETCH(QString, error);
        // Each kind gets a path of its own in the shared scratch folder, named after the row. The
        // device is the exception and replaces it.
        QByteArray path = m_scratch.filePath(kind);
        int socketFd = -1;
        if (kind == "fifo") {
            QCOMPARE(mkfifo(path.constData(), 0600), 0);
        } else if (kind == "socket") {
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            // Strictly smaller, so at least one zero byte of the cleared address is left behind
            // the path to end it.
            QVERIFY(std::size_t(path.size()) < sizeof address.sun_path);
            socketFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
            // Binding is what creates the socket's file. Nothing has to listen on it, since the
            // reader is to refuse the path by its kind.
            QCOMPARE(bind(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        } else if (kind == "device") {
            path = "/dev/null"; // only opened for reading
        } else {
            QCOMPARE(mkdir(path.constData(), 0700), 0);
        }
        TreeOutcome outcome;
        test::readExport(path, outcome);
        // Closed before the checks, because a failing QCOMPARE or QVERIFY2 returns from the test
        // at once and would leave the descriptor open. It is still -1 for the other kinds.
        if (socketFd >= 0)
            close(socketFd);
        QCOMPARE(outcome.last, QByteArray("error"));
        QCOMPARE(outcome.finishes, 1);
        QVERIFY2(outcome.errors.last().startsWith(path + ": The export could not be read: "),
                 outcome.errors.last());
        QVERIFY2(outcome.errors.last().contains(error.toUtf8()), outcome.errors.last());
    }

    // Mutations of a valid export (flipped, inserted, deleted and repeated bytes, cuts) either read
    // or fail with one error; whatever reads keeps the tree's invariant: a folder is the sum of its
    // children. A fixed seed makes a failure repeatable.
    void survivesMutations() {
        const QByteArray seed = richExport();
        QRandomGenerator random(25);
        const QByteArray path = m_scratch.filePath("mutant.json");
        int completed = 0;
        for (int round = 0; round < 3000; ++round) {
            QByteArray mutant = seed;
            // One to four edits, so some mutants differ from the seed in a single place and others
            // are damaged in several.
            const int edits = 1 + int(random.bounded(4));
            // A cut at position 0 leaves nothing. The loop must end then, as there is no position
            // left to draw in an empty text.
            for (int edit = 0; edit < edits && !mutant.isEmpty(); ++edit) {
                const auto at = qsizetype(random.bounded(quint32(mutant.size())));
                switch (random.bounded(5)) {
                case 0:
                    mutant[at] = char(random.bounded(256));
                    break;
                case 1:
                    // One of the 12 characters that JSON gives a meaning to, in its structure,
                    // numbers or escapes. They get further into the parser than random bytes
                    // would.
                    mutant.insert(at, "[{\"},]:0-e\\u"[random.bounded(12)]);
                    break;
                case 2:
                    // Takes out 1 to 8 bytes; near the end QByteArray removes just what is there.
                    mutant.remove(at, 1 + qsizetype(random.bounded(8)));
                    break;
                case 3:
                    // Copies 1 to 40 bytes and puts them in front of themselves, which repeats a
                    // piece of the file and can double a name, a field or a bracket.
                    mutant.insert(at, mutant.mid(at, 1 + qsizetype(random.bounded(40))));
                    break;
                default:
                    mutant.truncate(at);
                }
            }
            QVERIFY(test::Fixtures::writeFile(path, mutant));
            TreeOutcome outcome;
            test::readExport(path, outcome);
            QVERIFY2(outcome.finishes == 1 && outcome.sentAfterFinish == 0, mutant.constData());
            QVERIFY2(outcome.last == "completed" || outcome.last == "error", mutant.constData());
            // No tree means that the read ended in an error, which is a fine result for a mutant.
            // The sums can be checked only where there is a tree.
            if (!outcome.tree)
                continue;
            ++completed;
            QVERIFY2(!test::folderNotAddingUp(*outcome.tree), mutant.constData());
        }
        // Mutations that keep the file readable are part of what is tried.
        QVERIFY2(completed > 100, QByteArray::number(completed));
    }

    // The decompressed input stops at whatever a bomb would expand to.
    void inputStopsAtTheExpansionLimit() {
        // Eight compressed streams of 64 MiB each, 512 MiB once unpacked, made from a single run
        // of zstd.
        const QByteArray bomb = compressed("zstd", QByteArray(64 << 20, 'a')).repeated(8);
        const QByteArray path = writeExport(bomb, "bomb.zst");
        const std::unique_ptr<ExportInput> input = ExportInput::open(path);
        QByteArray buffer(1 << 20, Qt::Uninitialized);
        qint64 total = 0;
        qsizetype got = 0;
        // A positive result is the number of bytes put into the buffer. The loop ends on 0 as well
        // as on -1, and the check below tells the end of the data from a failure.
        while ((got = input->read(buffer.data(), buffer.size())) > 0)
            total += got;
        QCOMPARE(got, qsizetype(-1));
        QVERIFY(input->error().contains(QStringLiteral("expands more than")));
        // Two bounds, of which one has to hold: the expansion that is free for files of whatever
        // size, with one buffer on top for the read that crosses it, or the allowed multiple of
        // the compressed bytes.
        QVERIFY2(total <= ExportInput::FreeExpansion + buffer.size() ||
                     total <= ExportInput::MaxExpansion * input->compressedBytes(),
                 QByteArray::number(total));
    }
};

QTEST_GUILESS_MAIN(tst_ExportReader)
#include "tst_ExportReader.moc"
