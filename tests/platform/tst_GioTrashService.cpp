#include "Fixtures.h"
#include "LoopMount.h"
#include "ScratchDir.h"
#include "TrashCli.h"
#include "system/linux/GioTrashService.h"

#include <QScopeGuard>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

using orvane::GioTrashService;
using orvane::test::LoopMount;
using orvane::test::ScratchDir;
using orvane::test::Fixtures::snapshot;
namespace Fixtures = orvane::test::Fixtures;
namespace TrashCli = orvane::test::TrashCli;

namespace {

bool exists(const QByteArray& path) {
    struct stat st {};
    return lstat(path.constData(), &st) == 0;
}

} // namespace

// GIO reads HOME and XDG_DATA_HOME once per process, so the whole test shares one fake home, set up
// before the first trash call; the fixtures live below it, on the same (disk-backed) file system.
class tst_GioTrashService final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_home.isValid());
        if (Fixtures::isOnTmpfs(m_home.path()))
            QSKIP("the temporary folder is on tmpfs, where GIO refuses to trash; point TMPDIR at a disk");
        m_dataHome = m_home.filePath(".local/share");
        QVERIFY(qputenv("HOME", m_home.path()));
        QVERIFY(qputenv("XDG_DATA_HOME", m_dataHome));
    }

    // Runs first: no trash call has happened yet, so the data folder does not exist.
    void createsAMissingDataFolder() {
        QVERIFY(!exists(m_dataHome));
        QVERIFY(m_home.makeFile("first/notes.txt"));
        QVERIFY(m_trash.moveToTrash(m_home.filePath("first/notes.txt")).isMoved);
        QVERIFY(!exists(m_home.filePath("first/notes.txt")));
        QVERIFY(exists(m_dataHome + "/Trash/files/notes.txt"));
        QVERIFY(exists(m_dataHome + "/Trash/info/notes.txt.trashinfo"));
    }

    void trashesSoTrashCliRestores_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("kind");
        QTest::newRow("file") << QByteArray("report.txt") << int(File);
        QTest::newRow("spaces, # and % in the name")
            << QByteArray("100% #1 r\xc3\xa9sum\xc3\xa9.txt") << int(File);
        QTest::newRow("folder with contents") << QByteArray("photos") << int(Folder);
        QTest::newRow("dangling link") << QByteArray("dangling") << int(DanglingLink);
        QTest::newRow("link to a folder") << QByteArray("shortcut") << int(FolderLink);
    }
    void trashesSoTrashCliRestores() {
        QFETCH(QByteArray, name);
        QFETCH(int, kind);
        const QByteArray relative = "roundtrip/" + QByteArray(QTest::currentDataTag()).toHex();
        QVERIFY(m_home.makeDir(relative));
        const QByteArray folder = m_home.filePath(relative);
        const QByteArray path = folder + '/' + name;
        const QByteArray linkTarget = folder + "/kept-target";
        switch (Kind(kind)) {
        case File:
            QVERIFY(Fixtures::writeFile(path, "contents\n\x01\xff"));
            break;
        case Folder:
            QVERIFY(m_home.makeDir(relative + '/' + name + "/sub"));
            QVERIFY(Fixtures::writeFile(path + "/a.jpg", "jpeg"));
            QVERIFY(Fixtures::writeFile(path + "/sub/b.raw", QByteArray(3000, 'b')));
            QCOMPARE(chmod((path + "/sub").constData(), 0700), 0);
            break;
        case DanglingLink:
            QCOMPARE(symlink("/nonexistent/orvane/target", path.constData()), 0);
            break;
        case FolderLink:
            QVERIFY(m_home.makeDir(relative + "/kept-target"));
            QVERIFY(Fixtures::writeFile(linkTarget + "/inside.txt", "stays"));
            QCOMPARE(symlink("kept-target", path.constData()), 0);
            break;
        }
        const QByteArray before = snapshot(path);
        const QByteArray targetBefore = snapshot(linkTarget);

        QVERIFY(m_trash.moveToTrash(path).isMoved);
        QVERIFY(!exists(path));
        // A link is moved as the link: what it points to stays where it is.
        QCOMPARE(snapshot(linkTarget), targetBefore);
        QVERIFY(TrashCli::isListed(path));

        QVERIFY(TrashCli::restore(path));
        QCOMPARE(snapshot(path), before);
        QVERIFY(!TrashCli::isListed(path));
    }

    // trash-cli restores such names under a mangled name, so the trash itself is checked.
    void keepsANameThatIsNotUtf8() {
        const QByteArray name("caf\xe9 \xff%.bin");
        QVERIFY(m_home.makeDir("latin1"));
        const QByteArray path = m_home.filePath("latin1/" + name);
        QVERIFY(Fixtures::writeFile(path, "latin-1"));

        QVERIFY(m_trash.moveToTrash(path).isMoved);
        QVERIFY(!exists(path));
        QCOMPARE(Fixtures::readFile(m_dataHome + "/Trash/files/" + name).value_or("<unreadable>"),
                 QByteArray("latin-1"));

        const QList<QByteArray> info = Fixtures::readFile(m_dataHome + "/Trash/info/" + name + ".trashinfo")
                                           .value_or("<unreadable>")
                                           .split('\n');
        QCOMPARE(info.value(0), QByteArray("[Trash Info]"));
        const auto pathLine = std::find_if(info.cbegin(), info.cend(),
                                           [](const QByteArray& line) { return line.startsWith("Path="); });
        QVERIFY(pathLine != info.cend());
        const QByteArray encoded = pathLine->mid(5);
        QVERIFY(std::all_of(encoded.cbegin(), encoded.cend(),
                            [](char c) { return uchar(c) > 0x20 && uchar(c) < 0x7f; }));
        QCOMPARE(QByteArray::fromPercentEncoding(encoded), path);
    }

    void refusesBadPaths_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("survivor");
        QTest::newRow("missing") << m_home.filePath("bad/missing") << QByteArray();
        QTest::newRow("relative") << QByteArray("victim") << QByteArray("victim");
        QTest::newRow("NUL inside") << m_home.filePath("bad/victim") + QByteArray("\0.bak", 5)
                                    << QByteArray("victim");
        QTest::newRow("empty") << QByteArray() << QByteArray();
    }
    void refusesBadPaths() {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, survivor);
        QVERIFY(m_home.makeFile("bad/victim"));
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(QFile::decodeName(m_home.filePath("bad"))));
        const GioTrashService::Result result = m_trash.moveToTrash(path);
        QVERIFY(QDir::setCurrent(previous));
        QVERIFY(!result.isMoved);
        QVERIFY(!result.error.isEmpty());
        if (!survivor.isEmpty())
            QVERIFY(exists(m_home.filePath("bad/" + survivor)));
    }

    // GIO does not trash on tmpfs: the call fails and the file stays.
    void failsOnTmpfs() {
        if (!Fixtures::isOnTmpfs("/dev/shm"))
            QSKIP("no tmpfs at /dev/shm");
        QByteArray folder("/dev/shm/orvane-trash-XXXXXX");
        QVERIFY(mkdtemp(folder.data()));
        const auto cleanup = qScopeGuard([&] { ScratchDir::removeTree(folder); });
        const QByteArray path = folder + "/memory.txt";
        QVERIFY(Fixtures::writeFile(path, "volatile"));

        const GioTrashService::Result result = m_trash.moveToTrash(path);
        QVERIFY(!result.isMoved);
        // GIO's own words, which name the reason.
        QVERIFY2(result.error.contains(QStringLiteral("not supported")), qPrintable(result.error));
        QCOMPARE(Fixtures::readFile(path).value_or("<unreadable>"), QByteArray("volatile"));
    }

    // A file on another file system goes to that volume's own .Trash-$uid.
    void usesTheVolumesOwnTrash() {
        QVERIFY(m_home.makeDir("volume/mnt"));
        const QByteArray image = m_home.filePath("volume/disk.img");
        const QByteArray mountPoint = m_home.filePath("volume/mnt");
        const LoopMount volume(image, mountPoint);
        if (!volume.isMounted())
            QSKIP("cannot loop-mount an ext4 image here (needs root and a loop device)");

        const QByteArray path = mountPoint + "/on volume.txt";
        QVERIFY(Fixtures::writeFile(path, "elsewhere"));
        QVERIFY(m_trash.moveToTrash(path).isMoved);
        QVERIFY(!exists(path));
        const QByteArray volumeTrash = mountPoint + "/.Trash-" + QByteArray::number(getuid());
        QCOMPARE(Fixtures::readFile(volumeTrash + "/files/on volume.txt").value_or("<unreadable>"),
                 QByteArray("elsewhere"));
        QVERIFY(!exists(m_dataHome + "/Trash/files/on volume.txt"));
        QVERIFY(TrashCli::isListed(path));

        QVERIFY(TrashCli::restore(path));
        QCOMPARE(Fixtures::readFile(path).value_or("<unreadable>"), QByteArray("elsewhere"));
    }

private:
    enum Kind { File, Folder, DanglingLink, FolderLink };


    ScratchDir m_home;
    QByteArray m_dataHome;
    GioTrashService m_trash;
};

QTEST_GUILESS_MAIN(tst_GioTrashService)
#include "tst_GioTrashService.moc"
