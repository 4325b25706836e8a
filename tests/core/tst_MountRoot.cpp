/*
 * Checks MountRoot::isMountRoot, first against fixed paths in a data table, then around a tmpfs
 * mounted during the test. The second part skips itself unless the effective user is root.
 */
#include "scan/MountRoot.h"

#include "ScopedMount.h"
#include "ScratchDir.h"

#include <QTest>

#include <unistd.h>

using namespace orvane;
using orvane::test::ScratchDir;

class tst_MountRoot : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void tellsMountRoots_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<bool>("isMountRoot");
        QTest::newRow("the root") << QByteArray("/") << true;
        QTest::newRow("the proc file system") << QByteArray("/proc") << true;
        QTest::newRow("a folder inside one") << QByteArray("/proc/self/fdinfo") << false;
        QTest::newRow("nothing there") << QByteArray("/nonexistent/orvane") << false;
        // The link leads to "/", yet the expected answer is false: the path itself is judged, not
        // its target.
        QTest::newRow("a link to the root") << QByteArray("/proc/self/root") << false;
    }
    void tellsMountRoots() {
        QFETCH(QByteArray, path);
        QFETCH(bool, isMountRoot);
        QCOMPARE(MountRoot::isMountRoot(path), isMountRoot);
    }

    void aMountInsideAFolder() {
        if (geteuid() != 0)
            QSKIP("mounting needs root");
        ScratchDir dir;
        QVERIFY(dir.makeDir("volume"));
        // Asked before and after mounting, so the changed answer can only come from the mount.
        QVERIFY(!MountRoot::isMountRoot(dir.filePath("volume")));
        const test::ScopedMount mounted = test::ScopedMount::tmpfs(dir.filePath("volume"), "size=1m");
        QVERIFY(mounted.isMounted());
        QVERIFY(MountRoot::isMountRoot(dir.filePath("volume")));
        // A mount below a folder must not make the folder itself count as a mount root.
        QVERIFY(!MountRoot::isMountRoot(dir.path()));
    }
};

QTEST_GUILESS_MAIN(tst_MountRoot)
#include "tst_MountRoot.moc"
