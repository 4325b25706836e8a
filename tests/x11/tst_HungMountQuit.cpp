#include "HungFileSystem.h"
#include "ScratchDir.h"
#include "X11Session.h"

#include <QElapsedTimer>
#include <QTest>

// The real executable quitting while its scan is stuck on a mount that does not answer
// (orvane-hung-fs).

using namespace orvane::test;
using namespace orvane::test::x11;

class tst_HungMountQuit final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void ctrlQEndsTheProcess() {
        ScratchDir scratch;
        QVERIFY(scratch.makeDir("mnt"));
        // The folder can be named and opened, so the scan starts; listing it never ends.
        const HungFileSystem hung(scratch.filePath("mnt"), HungFileSystem::Hang::Listing);
        if (!hung.isMounted())
            QSKIP("a FUSE file system cannot be mounted here (needs root or /dev/fuse)");
        LaunchedApp orvane(QStringLiteral(ORVANE_EXECUTABLE), {QFile::decodeName(scratch.filePath("mnt"))});
        QByteArray window;
        QVERIFY2(orvane.waitUntil([&] { return !(window = findWindow()).isEmpty(); }, 30),
                 qPrintable(orvane.report()));
        // The progress screen, over a walk that waits on the mount.
        QTest::qWait(500);
        QVERIFY(orvane.isRunning());

        QElapsedTimer quitting;
        quitting.start();
        QVERIFY(typeInto(window, {"key", "ctrl+q"}));
        // Until the process ends: waitUntil gives up as soon as it does.
        QVERIFY(!orvane.waitUntil([] { return false; }, 20));
        QVERIFY2(!orvane.isRunning(), "still running 20 s after Ctrl+Q");
        QVERIFY(hung.isStillHung());
        qInfo("ended %lld ms after Ctrl+Q", qint64(quitting.elapsed()));
    }
};

QTEST_MAIN(tst_HungMountQuit)
#include "tst_HungMountQuit.moc"
