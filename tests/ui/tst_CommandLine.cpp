/*
 * Checks the command line from raw arguments to the folder to scan. parse() turns the arguments
 * into a Request with an action and its operands, or an error text ready to print; resolveFolder()
 * then turns a folder argument into a canonical path or a reason why it cannot be scanned.
 * Arguments and paths are byte arrays throughout, since a file name need not be valid UTF-8. The
 * folder tests build a real tree in a scratch directory, and one uses a file system that does not
 * answer.
 */
#include "HungFileSystem.h"
#include "ScratchDir.h"
#include "app/CommandLine.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace orvane;
using Action = CommandLine::Action;

// Lets the test tables carry these types as columns.
Q_DECLARE_METATYPE(CommandLine::Action)
Q_DECLARE_METATYPE(std::optional<QByteArray>)

class tst_CommandLine : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parse_data() {
        QTest::addColumn<QList<QByteArray>>("arguments");
        QTest::addColumn<Action>("action");
        QTest::addColumn<std::optional<QByteArray>>("folder");
        QTest::addColumn<QByteArray>("error");
        // No folder is its own state, apart from any name, so the expected value is an empty
        // optional and not an empty byte array.
        const std::optional<QByteArray> none;
        QTest::newRow("nothing") << QList<QByteArray>{} << Action::Run << none << QByteArray();
        QTest::newRow("a folder") << QList<QByteArray>{"/srv"} << Action::Run
                                  << std::optional<QByteArray>("/srv") << QByteArray();
        // The byte e9 is é in Latin-1 but not valid UTF-8 on its own; it has to come through
        // unchanged.
        QTest::newRow("a name that is not UTF-8")
            << QList<QByteArray>{"/srv/caf\xe9"} << Action::Run << std::optional<QByteArray>("/srv/caf\xe9")
            << QByteArray();
        QTest::newRow("--help") << QList<QByteArray>{"--help"} << Action::ShowHelp << none << QByteArray();
        // Help wins wherever it stands, and the folder given before it is dropped from the
        // request.
        QTest::newRow("-h after a folder")
            << QList<QByteArray>{"/srv", "-h"} << Action::ShowHelp << none << QByteArray();
        QTest::newRow("--version") << QList<QByteArray>{"--version"} << Action::ShowVersion << none
                                   << QByteArray();
        QTest::newRow("-v") << QList<QByteArray>{"-v"} << Action::ShowVersion << none << QByteArray();
        // After "--" an argument is a name even if it starts with a dash.
        QTest::newRow("a folder named like an option") << QList<QByteArray>{"--", "--help"} << Action::Run
                                                       << std::optional<QByteArray>("--help") << QByteArray();
        // A single dash is not an option: here it is a folder of that name, whereas after --export
        // it is passed on as the file to write.
        QTest::newRow("a folder named -")
            << QList<QByteArray>{"-"} << Action::Run << std::optional<QByteArray>("-") << QByteArray();
        QTest::newRow("unknown option") << QList<QByteArray>{"--colour"} << Action::UsageError << none
                                        << QByteArray("orvane: unknown option '--colour'\n"
                                                      "Try 'orvane --help' for more information.\n");
        // Only the first argument at fault is reported; "offscreen" after it does not appear in
        // the message.
        QTest::newRow("Qt's own options are not taken")
            << QList<QByteArray>{"-platform", "offscreen"} << Action::UsageError << none
            << QByteArray("orvane: unknown option '-platform'\nTry 'orvane --help' for more information.\n");
        // The message names the second folder, the one that is too many.
        QTest::newRow("two folders") << QList<QByteArray>{"/a", "/b"} << Action::UsageError << none
                                     << QByteArray(
                                            "orvane: only one folder can be scanned, '/b' is one too many\n"
                                            "Try 'orvane --help' for more information.\n");
    }

    // The export file options, their arguments as raw bytes.
    void parseScanFileOptions_data() {
        QTest::addColumn<QList<QByteArray>>("arguments");
        QTest::addColumn<Action>("action");
        QTest::addColumn<std::optional<QByteArray>>("folder");
        QTest::addColumn<std::optional<QByteArray>>("scanFile");
        QTest::addColumn<QByteArray>("exportFile");
        QTest::addColumn<QByteArray>("error");
        const std::optional<QByteArray> none;
        // The file goes to scanFile and the folder stays unset, so the two ways to start can be
        // told apart.
        QTest::newRow("--open") << QList<QByteArray>{"--open", "/tmp/caf\xe9.json"} << Action::Run << none
                                << std::optional<QByteArray>("/tmp/caf\xe9.json") << QByteArray()
                                << QByteArray();
        QTest::newRow("--open without a file")
            << QList<QByteArray>{"--open"} << Action::UsageError << none << none << QByteArray()
            << QByteArray("orvane: '--open' needs the export file to open\n"
                          "Try 'orvane --help' for more information.\n");
        QTest::newRow("--open and a folder")
            << QList<QByteArray>{"--open", "a.json", "/srv"} << Action::UsageError << none << none
            << QByteArray()
            << QByteArray("orvane: '--open' shows an export file: no folder is scanned with it\n"
                          "Try 'orvane --help' for more information.\n");
        QTest::newRow("--export") << QList<QByteArray>{"--export", "-", "/srv"} << Action::Export
                                  << std::optional<QByteArray>("/srv") << none << QByteArray("-")
                                  << QByteArray();
        // The option takes the next argument as its file, so "out.json" is used up and no folder
        // is left.
        QTest::newRow("--export without a folder")
            << QList<QByteArray>{"--export", "out.json"} << Action::UsageError << none << none << QByteArray()
            << QByteArray("orvane: '--export' needs the file to write and the folder to scan\n"
                          "Try 'orvane --help' for more information.\n");
        // The folder may stand before the option, so /a is already the folder and /b is the extra
        // one.
        QTest::newRow("--export and another folder")
            << QList<QByteArray>{"/a", "--export", "out.json", "/b"} << Action::UsageError << none << none
            << QByteArray()
            << QByteArray("orvane: only one folder can be scanned, '/b' is one too many\n"
                          "Try 'orvane --help' for more information.\n");
    }

    void parseScanFileOptions() {
        QFETCH(QList<QByteArray>, arguments);
        QFETCH(Action, action);
        QFETCH(std::optional<QByteArray>, folder);
        QFETCH(std::optional<QByteArray>, scanFile);
        QFETCH(QByteArray, exportFile);
        QFETCH(QByteArray, error);
        const CommandLine::Request request = CommandLine::parse(arguments);
        QCOMPARE(request.action, action);
        QCOMPARE(request.error, error);
        // With a usage error only the action and the message count; the other fields are not fixed
        // here.
        if (action == Action::UsageError)
            return;
        QCOMPARE(request.folder, folder);
        QCOMPARE(request.scanFile, scanFile);
        QCOMPARE(request.exportFile, exportFile);
    }

    void parse() {
        QFETCH(QList<QByteArray>, arguments);
        QFETCH(Action, action);
        QFETCH(std::optional<QByteArray>, folder);
        QFETCH(QByteArray, error);
        const CommandLine::Request request = CommandLine::parse(arguments);
        QCOMPARE(request.action, action);
        QCOMPARE(request.folder, folder);
        QCOMPARE(request.error, error);
    }

    void helpNamesEveryOption() {
        const QByteArray help = CommandLine::helpText();
        // The option text doubles as the failure message, so a failing run names the entry that is
        // absent from the help.
        for (const char* option :
             {"-h, --help", "-v, --version", "[FOLDER]", "--open FILE", "--export FILE FOLDER"})
            QVERIFY2(help.contains(option), option);
        const QString version = QString::fromUtf8(CommandLine::versionText());
        // Only the form is fixed, the name and three numbers followed by a line end, so a new
        // version number does not break the test.
        QVERIFY2(
            QRegularExpression(QStringLiteral("^orvane \\d+\\.\\d+\\.\\d+\n$")).match(version).hasMatch(),
            qPrintable(version));
    }

    void resolveFolder_data() {
        // An @ stands for the scratch folder, whose path is known only at run time. A row has
        // either a resolved path or a reason; the other one is empty.
        QTest::addColumn<QByteArray>("argument");
        QTest::addColumn<QByteArray>("resolved");
        QTest::addColumn<QByteArray>("reason");
        QTest::newRow("folder") << QByteArray("@/photos") << QByteArray("@/photos") << QByteArray();
        QTest::newRow("trailing slash") << QByteArray("@/photos/") << QByteArray("@/photos") << QByteArray();
        // Taken from the current directory, which the test sets to the scratch folder; the ".."
        // step is gone from the result.
        QTest::newRow("relative") << QByteArray("photos/../photos/2024") << QByteArray("@/photos/2024")
                                  << QByteArray();
        // The result is the target and not the link, so a folder has one path whichever way it was
        // named.
        QTest::newRow("link to a folder")
            << QByteArray("@/shortcut") << QByteArray("@/photos/2024") << QByteArray();
        QTest::newRow("name that is not UTF-8")
            << QByteArray("@/caf\xe9") << QByteArray("@/caf\xe9") << QByteArray();
        QTest::newRow("file") << QByteArray("@/notes.txt") << QByteArray() << QByteArray("Not a directory");
        QTest::newRow("link to a file")
            << QByteArray("@/notes-link") << QByteArray() << QByteArray("Not a directory");
        QTest::newRow("missing") << QByteArray("@/gone") << QByteArray()
                                 << QByteArray("No such file or directory");
        // The link itself exists, but what counts is its target, so the reason is the same as for
        // a missing folder.
        QTest::newRow("dangling link")
            << QByteArray("@/dangling") << QByteArray() << QByteArray("No such file or directory");
        QTest::newRow("through a file")
            << QByteArray("@/notes.txt/x") << QByteArray() << QByteArray("Not a directory");
    }

    // The window must not wait for a folder on a mount that does not answer.
    void folderOnAHungMount() {
        test::ScratchDir scratch;
        QVERIFY(scratch.makeDir("mnt"));
        // Declared after scratch and so destroyed before it, while the mount point still exists.
        const test::HungFileSystem hung(scratch.filePath("mnt"));
        if (!hung.isMounted())
            QSKIP("a FUSE file system cannot be mounted here (needs root or /dev/fuse)");
        // The limit of 200 ms bounds the wait; without one the call could block as long as the
        // file system does.
        const CommandLine::Folder folder =
            CommandLine::resolveFolder(scratch.filePath("mnt"), std::chrono::milliseconds(200));
        // Asked after the call: it shows that the result came from the time limit and not from a
        // file system that had answered in the meantime.
        QVERIFY(hung.isStillHung());
        QVERIFY(!folder.path);
        QCOMPARE(folder.error,
                 "orvane: cannot scan '" + scratch.filePath("mnt") + "': its file system does not answer\n");
    }

    void resolveFolder() {
        QFETCH(QByteArray, argument);
        QFETCH(QByteArray, resolved);
        QFETCH(QByteArray, reason);
        test::ScratchDir scratch;
        QVERIFY(scratch.makeDir("photos/2024"));
        // mkdir on the raw bytes: a QString detour would not keep them.
        QCOMPARE(::mkdir(scratch.filePath("caf\xe9").constData(), 0755), 0);
        QVERIFY(scratch.makeFile("notes.txt", 3));
        // The link targets are relative, so they are resolved from the scratch folder, where the
        // links lie.
        QCOMPARE(::symlink("photos/2024", scratch.filePath("shortcut").constData()), 0);
        QCOMPARE(::symlink("notes.txt", scratch.filePath("notes-link").constData()), 0);
        QCOMPARE(::symlink("nowhere", scratch.filePath("dangling").constData()), 0);
        // The scratch folder itself may lie below a link (a TMPDIR that is one).
        const QByteArray root =
            QFile::encodeName(QFileInfo(QFile::decodeName(scratch.path())).canonicalFilePath());

        // The current directory belongs to the whole process. It is put back before the
        // comparisons below, because a failed one returns from the test at once and would leave
        // later tests in a deleted folder.
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(QFile::decodeName(scratch.path())));
        // replace() changes the array in place, so it works on a copy and argument keeps its @ for
        // the expected message.
        const CommandLine::Folder folder =
            CommandLine::resolveFolder(QByteArray(argument).replace("@", scratch.path()));
        QDir::setCurrent(before);

        // An empty reason marks the rows that should succeed.
        if (reason.isEmpty()) {
            // The expected path is built on the canonical root: if the scratch folder lies below a
            // link, the result names the real place.
            QCOMPARE(folder.path, std::optional(QByteArray(resolved).replace("@", root)));
            QVERIFY(folder.error.isEmpty());
        } else {
            QVERIFY(!folder.path);
            // The message quotes the argument as it was given, so here the @ becomes the scratch
            // path as it is and not the canonical root.
            const QByteArray shown = QByteArray(argument).replace("@", scratch.path());
            QCOMPARE(folder.error, "orvane: cannot scan '" + shown + "': " + reason + "\n");
        }
    }
};

QTEST_GUILESS_MAIN(tst_CommandLine)
#include "tst_CommandLine.moc"
