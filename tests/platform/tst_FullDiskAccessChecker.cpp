/*
 * Tests the question whether the program may read protected places, which is answered by trying a
 * list of probe paths until one can be read. The search is first checked alone with a made-up
 * readability function, then through the Linux checker on real files. The checker gets its probe
 * paths when it is built and is asked afterwards, so the tests can change the file system in
 * between. The permission case runs under an unprivileged user, since root would pass it
 * regardless of the file mode.
 */
#include "ScratchDir.h"
#include "Unprivileged.h"
#include "system/linux/LinuxFullDiskAccessChecker.h"

#include <QTest>

#include <sys/stat.h>

using orvane::FullDiskAccessChecker;
using orvane::LinuxFullDiskAccessChecker;
using orvane::test::ScratchDir;
using orvane::test::Unprivileged;

class tst_FullDiskAccessChecker final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void probesUntilTheFirstReadablePath_data() {
        QTest::addColumn<QList<bool>>("readable");
        QTest::addColumn<bool>("expected");
        QTest::addColumn<int>("asked");

        QTest::newRow("only the third readable") << QList<bool>{false, false, true} << true << 3;
        QTest::newRow("none readable") << QList<bool>{false, false, false} << false << 3;
        // The search must stop at the first hit: with {true, true, false} the function is asked
        // about /probe/0 and nothing else.
        QTest::newRow("the first readable: the others not asked")
            << QList<bool>{true, true, false} << true << 1;
        QTest::newRow("the second readable") << QList<bool>{false, true, true} << true << 2;
        // With nothing to probe, the bare search answers false.
        QTest::newRow("empty list") << QList<bool>{} << false << 0;
    }
    void probesUntilTheFirstReadablePath() {
        QFETCH(QList<bool>, readable);
        QFETCH(int, asked);
        QList<QByteArray> paths;
        for (qsizetype i = 0; i < readable.size(); ++i)
            paths.append("/probe/" + QByteArray::number(i));

        // Records the questions in order. The paths differ from each other, so indexOf leads back
        // to the row's flag for that path.
        QList<QByteArray> askedPaths;
        const bool answer = FullDiskAccessChecker::anyReadable(paths, [&](const QByteArray& path) {
            askedPaths.append(path);
            return readable[paths.indexOf(path)];
        });

        QTEST(answer, "expected");
        // Compares the asked paths with the start of the list, which checks their number, their
        // order and that none was asked twice.
        QCOMPARE(askedPaths, paths.first(asked));
    }

    // A checker built without paths has to grant access, although anyReadable over an empty list
    // answers false. The two cases must therefore be told apart before the search.
    void linuxGrantsAccessWithoutProbes() {
        const LinuxFullDiskAccessChecker checker;
        QVERIFY(checker.hasFullDiskAccess());
    }

    void probesTheRealFileSystem() {
        ScratchDir scratch;
        QVERIFY(scratch.makeDir("Library/Mail"));
        // Only the middle path exists, and it is a folder. One readable probe is enough, missing
        // ones before it do not end the search, and a folder counts as well as a file.
        const QList<QByteArray> probes{scratch.filePath("Library/Safari"), scratch.filePath("Library/Mail"),
                                       scratch.filePath("TCC.db")};
        const LinuxFullDiskAccessChecker checker(probes);
        QVERIFY(checker.hasFullDiskAccess());

        const LinuxFullDiskAccessChecker missing(
            {scratch.filePath("none/1"), scratch.filePath("none/2"), scratch.filePath("none/3")});
        QVERIFY(!missing.hasFullDiskAccess());
    }

    // A grant made while the program runs shows at the next question, without a restart.
    void seesAGrantAtTheNextQuestion() {
        ScratchDir scratch;
        const LinuxFullDiskAccessChecker checker(
            {scratch.filePath("a"), scratch.filePath("b"), scratch.filePath("c")});
        QVERIFY(!checker.hasFullDiskAccess());
        QVERIFY(scratch.makeFile("c"));
        // The same checker object must now answer differently, so an answer may not be kept from
        // an earlier call or from construction.
        QVERIFY(checker.hasFullDiskAccess());
    }

    // Root reads everything, so the unreadable case runs as an unprivileged user.
    void unreadableCountsAsNoAccess() {
        ScratchDir scratch;
        QVERIFY(scratch.makeFile("locked") && scratch.makeFile("open"));
        // Mode 0 takes the read right from everyone but root, while the file still exists.
        QCOMPARE(chmod(scratch.filePath("locked").constData(), 0), 0);
        // Set explicitly so that the umask cannot keep the other user from reading this file.
        QCOMPARE(chmod(scratch.filePath("open").constData(), 0644), 0);

        const std::optional<QByteArray> answers = Unprivileged::run([&] {
            const LinuxFullDiskAccessChecker locked({scratch.filePath("locked")});
            // The locked file is asked first, so being refused there must lead on to the next path
            // and not end the search.
            const LinuxFullDiskAccessChecker open({scratch.filePath("locked"), scratch.filePath("open")});
            return QByteArray::number(locked.hasFullDiskAccess()) +
                   QByteArray::number(open.hasFullDiskAccess());
        });
        // The checks stand outside the lambda, which just returns bytes. No value means that the
        // unprivileged run gave no answer, and that must not pass as a denial.
        QVERIFY(answers.has_value());
        // The first digit is the checker with the locked file alone, the second the one that also
        // has the open file.
        QCOMPARE(*answers, QByteArray("01"));
    }
};

QTEST_GUILESS_MAIN(tst_FullDiskAccessChecker)
#include "tst_FullDiskAccessChecker.moc"
