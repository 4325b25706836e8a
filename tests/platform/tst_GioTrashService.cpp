/*
 * Sends real files, folders and links through GioTrashService and checks the outcome on disk, in
 * the home trash's records and through trash-cli. A path is first turned into an Item by itemAt,
 * which splits it and reads its device and inode; moveToTrash then answers with isMoved and an
 * error text. The tests share one fake home and one service, and Qt Test runs them in the order
 * they are declared, so the trash fills up from test to test. Tests that need an unprivileged
 * user, a loop mount or tmpfs set up their own surroundings, and the mount and tmpfs ones skip
 * where those are not to be had.
 */
#include "Fixtures.h"
#include "GioHome.h"
#include "LoopMount.h"
#include "ScratchDir.h"
#include "TrashCli.h"
#include "Unprivileged.h"
#include "system/linux/GioTrashService.h"

#include <QScopeGuard>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

using orvane::GioTrashService;
using orvane::test::GioHome;
using orvane::test::LoopMount;
using orvane::test::ScratchDir;
using orvane::test::Unprivileged;
using orvane::test::Fixtures::snapshot;
namespace Fixtures = orvane::test::Fixtures;
namespace TrashCli = orvane::test::TrashCli;

namespace {

// Uses lstat, so a dangling link counts as existing and a link is judged by itself, not by its
// target.
bool exists(const QByteArray& path) {
    struct stat st {};
    return lstat(path.constData(), &st) == 0;
}

// Creates missing parents too, and succeeds when the folder is already there. It takes a full
// path, so it also serves mount points and /dev/shm, outside the fake home's own helpers.
bool makeFolders(const QByteArray& path) {
    return QDir().mkpath(QFile::decodeName(path));
}

// The object at `path` as a scan would have collected it: below its folder, as it is now.
GioTrashService::Item itemAt(const QByteArray& path) {
    // Starting at -2 passes over one trailing slash: "/a/files/" splits into "/a" and "files/",
    // and "/a/x" into "/a" and "x". A path without a slash gives -1, which the max below turns
    // into an empty folder, with the whole path as the name.
    const qsizetype slash = path.lastIndexOf('/', path.endsWith('/') ? -2 : -1);
    struct stat status {};
    // The result is not checked: when nothing is at the path, status stays zeroed and the item
    // carries device 0 and inode 0. A relative path is looked up from the current folder, and a
    // path with a NUL inside only up to the NUL.
    lstat(path.constData(), &status);
    return {path.left(std::max<qsizetype>(slash, 0)),
            path.mid(slash + 1),
            {quint64(status.st_dev), quint64(status.st_ino)}};
}

} // namespace

// GIO reads HOME and XDG_DATA_HOME once per process, so the whole test shares one fake home, set up
// before the first trash call; the fixtures live below it, on the same (disk-backed) file system.
class tst_GioTrashService final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // When this fails, Qt Test runs none of the tests below, so nothing is trashed without a valid
    // fake home.
    void initTestCase() {
        QVERIFY2(m_home.isValid(),
                 "no disk-backed folder for the fake home (the build tree and /var/tmp are on tmpfs)");
    }

    // Runs first: no trash call has happened yet, so the data folder does not exist.
    void createsAMissingDataFolder() {
        QVERIFY(!exists(m_home.dataHome()));
        QVERIFY(m_home.folder().makeFile("first/notes.txt"));
        QVERIFY(m_trash.moveToTrash(itemAt(m_home.folder().filePath("first/notes.txt"))).isMoved);
        QVERIFY(!exists(m_home.folder().filePath("first/notes.txt")));
        // The trash is still empty, so the name is free and is kept as it is; GIO picks another
        // name when one is taken.
        QVERIFY(exists(m_home.dataHome() + "/Trash/files/notes.txt"));
        QVERIFY(exists(m_home.dataHome() + "/Trash/info/notes.txt.trashinfo"));
    }

    void trashesSoTrashCliRestores_data() {
        QTest::addColumn<QByteArray>("name");
        // Holds a Kind as an int; the test casts it back to choose what to build at the path.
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
        // Each row works in its own folder, named by its tag in hex: "file" becomes "66696c65".
        // That keeps spaces, commas and % out of the folder, so special characters come only from
        // the item's own name.
        const QByteArray relative = "roundtrip/" + QByteArray(QTest::currentDataTag()).toHex();
        QVERIFY(m_home.folder().makeDir(relative));
        const QByteArray folder = m_home.folder().filePath(relative);
        const QByteArray path = folder + '/' + name;
        const QByteArray linkTarget = folder + "/kept-target";
        switch (Kind(kind)) {
        case File:
            QVERIFY(Fixtures::writeFile(path, "contents\n\x01\xff"));
            break;
        case Folder:
            QVERIFY(m_home.folder().makeDir(relative + '/' + name + "/sub"));
            QVERIFY(Fixtures::writeFile(path + "/a.jpg", "jpeg"));
            QVERIFY(Fixtures::writeFile(path + "/sub/b.raw", QByteArray(3000, 'b')));
            // Sets the mode exactly, whatever the umask is, and does so before the first snapshot.
            QCOMPARE(chmod((path + "/sub").constData(), 0700), 0);
            break;
        case DanglingLink:
            QCOMPARE(symlink("/nonexistent/orvane/target", path.constData()), 0);
            break;
        case FolderLink:
            QVERIFY(m_home.folder().makeDir(relative + "/kept-target"));
            QVERIFY(Fixtures::writeFile(linkTarget + "/inside.txt", "stays"));
            // The target is relative and so resolves from wherever the link lies. It points to
            // kept-target again only once the link is back in its own folder, which is why the
            // target is checked through its own path while the link is in the trash.
            QCOMPARE(symlink("kept-target", path.constData()), 0);
            break;
        }
        const QByteArray before = snapshot(path);
        // Only the link to a folder has a target here. In the other rows nothing is made at this
        // path, and the comparison below merely finds it unchanged.
        const QByteArray targetBefore = snapshot(linkTarget);

        QVERIFY(m_trash.moveToTrash(itemAt(path)).isMoved);
        QVERIFY(!exists(path));
        // A link is moved as the link: what it points to stays where it is.
        QCOMPARE(snapshot(linkTarget), targetBefore);
        QVERIFY(TrashCli::isListed(path));

        QVERIFY(TrashCli::restore(path));
        QCOMPARE(snapshot(path), before);
        // Restoring must also take the item off the trash's list; a record left behind would still
        // show this path.
        QVERIFY(!TrashCli::isListed(path));
    }

    // trash-cli restores such names under a mangled name, so the trash itself is checked.
    void keepsANameThatIsNotUtf8() {
        // \xe9 and \xff are not valid UTF-8 here, and the % is a literal one that has to be
        // encoded itself. In a record the name can read caf%E9%20%FF%25.bin.
        const QByteArray name("caf\xe9 \xff%.bin");
        QVERIFY(m_home.folder().makeDir("latin1"));
        const QByteArray path = m_home.folder().filePath("latin1/" + name);
        QVERIFY(Fixtures::writeFile(path, "latin-1"));

        QVERIFY(m_trash.moveToTrash(itemAt(path)).isMoved);
        QVERIFY(!exists(path));
        // The files folder must hold the name byte for byte. An unreadable file gives
        // "<unreadable>", so the comparison fails with a telling text rather than on an empty
        // value.
        QCOMPARE(Fixtures::readFile(m_home.dataHome() + "/Trash/files/" + name).value_or("<unreadable>"),
                 QByteArray("latin-1"));

        const QList<QByteArray> info =
            Fixtures::readFile(m_home.dataHome() + "/Trash/info/" + name + ".trashinfo")
                .value_or("<unreadable>")
                .split('\n');
        QCOMPARE(info.value(0), QByteArray("[Trash Info]"));
        // Searched for rather than expected on the second line, since the order of the keys after
        // the header does not matter.
        const auto pathLine = std::find_if(info.cbegin(), info.cend(),
                                           [](const QByteArray& line) { return line.startsWith("Path="); });
        QVERIFY(pathLine != info.cend());
        const QByteArray encoded = pathLine->mid(5);
        // Allows 0x21 to 0x7e, so spaces, control characters and raw bytes above ASCII must all be
        // percent-encoded. An empty Path would pass this check, but not the comparison after it.
        QVERIFY(std::all_of(encoded.cbegin(), encoded.cend(),
                            [](char c) { return uchar(c) > 0x20 && uchar(c) < 0x7f; }));
        QCOMPARE(QByteArray::fromPercentEncoding(encoded), path);
    }

    void refusesBadPaths_data() {
        QTest::addColumn<QByteArray>("path");
        // A file in "bad" that must still be there after the refusal; empty when the row has none
        // to look for.
        QTest::addColumn<QByteArray>("survivor");
        QTest::newRow("missing") << m_home.folder().filePath("bad/missing") << QByteArray();
        QTest::newRow("relative") << QByteArray("victim") << QByteArray("victim");
        // The length 5 is given because a plain C string would end at the NUL. lstat in itemAt
        // stops there too and finds the real "bad/victim", so the item has that file's identity
        // but a name that goes on after it. Cutting the name at the NUL would trash the victim.
        QTest::newRow("NUL inside") << m_home.folder().filePath("bad/victim") + QByteArray("\0.bak", 5)
                                    << QByteArray("victim");
        QTest::newRow("empty") << QByteArray() << QByteArray();
    }
    void refusesBadPaths() {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, survivor);
        QVERIFY(m_home.folder().makeFile("bad/victim"));
        const QString previous = QDir::currentPath();
        // Makes the relative path "victim" name a real file, so that row is refused for being
        // relative and not because nothing is there.
        QVERIFY(QDir::setCurrent(QFile::decodeName(m_home.folder().filePath("bad"))));
        const GioTrashService::Result result = m_trash.moveToTrash(itemAt(path));
        // Put back before the checks: a failing QVERIFY returns at once, and the later tests run
        // in this same process.
        QVERIFY(QDir::setCurrent(previous));
        QVERIFY(!result.isMoved);
        QVERIFY(!result.error.isEmpty());
        if (!survivor.isEmpty())
            QVERIFY(exists(m_home.folder().filePath("bad/" + survivor)));
    }

    // A user who may not write the folder of an object cannot take the object out of it: the call
    // fails, the object stays whole, and the trash keeps no record of it. Root may write anywhere,
    // so this runs as an unprivileged user, who owns the fixture and the home trash.
    void refusesWhatTheUserMayNotMove() {
        const ScratchDir& home = m_home.folder();
        const QByteArray trash = m_home.dataHome() + "/Trash";
        // Made here so that the test does not rely on an earlier one having filled the trash, and
        // so that these folders can be handed over below.
        QVERIFY(home.makeDir(".local/share/Trash/files") && home.makeDir(".local/share/Trash/info"));
        QVERIFY(home.makeDir("permission/locked") && home.makeDir("permission/open"));
        const QByteArray kept = home.filePath("permission/locked/kept.txt");
        const QByteArray moved = home.filePath("permission/open/moved.txt");
        QVERIFY(Fixtures::writeFile(kept, "kept") && Fixtures::writeFile(moved, "moved"));
        // Everything the unprivileged user must own: the way down to the trash, its two folders
        // where entries are created, and both fixtures with their folders. With the ownership
        // settled, the mode of "locked" is what sets the two files apart.
        const QByteArrayList owned{home.filePath(".local"),
                                   m_home.dataHome(),
                                   trash,
                                   trash + "/files",
                                   trash + "/info",
                                   home.filePath("permission"),
                                   home.filePath("permission/locked"),
                                   kept,
                                   home.filePath("permission/open"),
                                   moved};
        // Remembers the owner before the hand-over; the guard gives all the listed paths back to
        // it. The guard is set up first, so a hand-over that fails halfway is undone as well.
        struct stat before {};
        QCOMPARE(lstat(trash.constData(), &before), 0);
        // The home trash goes back to this process's user for the tests after this one.
        const auto giveBack = qScopeGuard([&] {
            // Results are ignored on purpose of the loop going on: by now moved.txt has left its
            // old path, so its lchown finds nothing there.
            for (const QByteArray& path : owned)
                lchown(path.constData(), before.st_uid, before.st_gid);
        });
        for (const QByteArray& path : owned)
            QVERIFY(Unprivileged::handOver(path));
        // Closed to writing for its owner too.
        QCOMPARE(chmod(home.filePath("permission/locked").constData(), 0555), 0);

        // Both outcomes come back as one byte string: a digit for kept.txt, a digit for moved.txt,
        // a space, then the error for kept.txt. The expected result starts with "01 ": the first
        // refused, the second moved.
        const std::optional<QByteArray> outcomes = Unprivileged::run([&] {
            GioTrashService service;
            const GioTrashService::Result refused = service.moveToTrash(itemAt(kept));
            const GioTrashService::Result accepted = service.moveToTrash(itemAt(moved));
            return QByteArray::number(refused.isMoved) + QByteArray::number(accepted.isMoved) + ' ' +
                   refused.error.toUtf8();
        });
        // Stops here when the run gave no result, before the optional is dereferenced below.
        QVERIFY(outcomes);
        // The folder that may be written lets its file go, so the trash itself was usable.
        QVERIFY2(outcomes->startsWith("01 "), outcomes->constData());
        // The refusal must be for lack of permission and not for some other reason. strerror
        // supplies the system's wording, so it is not spelled out here.
        QVERIFY2(outcomes->contains(std::strerror(EACCES)), outcomes->constData());
        QCOMPARE(Fixtures::readFile(kept).value_or("<unreadable>"), QByteArray("kept"));
        QVERIFY(!exists(trash + "/files/kept.txt"));
        // The trash specification has the record created before the object is moved, so a move
        // that fails leaves one behind unless it is taken back.
        QVERIFY(!exists(trash + "/info/kept.txt.trashinfo"));
        QVERIFY(!exists(moved));
        QCOMPARE(Fixtures::readFile(trash + "/files/moved.txt").value_or("<unreadable>"),
                 QByteArray("moved"));
    }

    // GIO does not trash on tmpfs: the call fails and the file stays.
    void failsOnTmpfs() {
        if (!Fixtures::isOnTmpfs("/dev/shm"))
            QSKIP("no tmpfs at /dev/shm");
        // mkdtemp writes the generated name over the X's in this buffer, so folder holds the real
        // path afterwards.
        QByteArray folder("/dev/shm/orvane-trash-XXXXXX");
        QVERIFY(mkdtemp(folder.data()));
        const auto cleanup = qScopeGuard([&] { ScratchDir::removeTree(folder); });
        const QByteArray path = folder + "/memory.txt";
        QVERIFY(Fixtures::writeFile(path, "volatile"));

        const GioTrashService::Result result = m_trash.moveToTrash(itemAt(path));
        QVERIFY(!result.isMoved);
        // GIO's own words, which name the reason.
        QVERIFY2(result.error.contains(QStringLiteral("not supported")), qPrintable(result.error));
        // The refusal must not cost the contents: tmpfs is where a fallback that deletes or copies
        // would show.
        QCOMPARE(Fixtures::readFile(path).value_or("<unreadable>"), QByteArray("volatile"));
    }

    // A file on another file system goes to that volume's own .Trash-$uid.
    void usesTheVolumesOwnTrash() {
        QVERIFY(m_home.folder().makeDir("volume/mnt"));
        const QByteArray image = m_home.folder().filePath("volume/disk.img");
        const QByteArray mountPoint = m_home.folder().filePath("volume/mnt");
        const LoopMount volume(image, mountPoint);
        if (!volume.isMounted())
            QSKIP("cannot loop-mount an ext4 image here (needs root and a loop device)");

        // The space in the name also has to survive the record and trash-cli's listing, where the
        // path is the last part of the line.
        const QByteArray path = mountPoint + "/on volume.txt";
        QVERIFY(Fixtures::writeFile(path, "elsewhere"));
        QVERIFY(m_trash.moveToTrash(itemAt(path)).isMoved);
        QVERIFY(!exists(path));
        // The folder is named by the numeric user id; for root it is ".Trash-0".
        const QByteArray volumeTrash = mountPoint + "/.Trash-" + QByteArray::number(getuid());
        QCOMPARE(Fixtures::readFile(volumeTrash + "/files/on volume.txt").value_or("<unreadable>"),
                 QByteArray("elsewhere"));
        // The file must not have been copied across file systems into the home trash instead.
        QVERIFY(!exists(m_home.dataHome() + "/Trash/files/on volume.txt"));
        QVERIFY(TrashCli::isListed(path));

        QVERIFY(TrashCli::restore(path));
        QCOMPARE(Fixtures::readFile(path).value_or("<unreadable>"), QByteArray("elsewhere"));
    }

    // What lies in the home trash stays there: moving it again would trash the trash's own contents
    // and orphan their records. Paths are relative to the fake home.
    void leavesTheHomeTrashAlone_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<bool>("isMoved");
        const QByteArray trash = ".local/share/Trash";
        QTest::newRow("trashed item") << trash + "/files/" + Trashed << false;
        QTest::newRow("its record") << trash + "/info/" + Trashed + ".trashinfo" << false;
        QTest::newRow("the trash itself") << trash << false;
        QTest::newRow("a trash folder, with a slash") << trash + "/files/" << false;
        // "door" links to Trash/files, so this path does not mention the trash although the item
        // lies in it. Comparing path texts would miss it.
        QTest::newRow("through a link to the trash") << "door/" + Trashed << false;
        // The system follows "door" before it applies "..", so "door/.." is Trash and the path
        // ends in Trash/info. Tidying the text first would drop "door/.." and give "info/..."
        // below the home, which is outside the trash.
        QTest::newRow("up from a link into the trash") << "door/../info/" + Trashed + ".trashinfo" << false;
        // The link itself lies in the home folder and only its target is in the trash, so the link
        // may go and the target must stay.
        QTest::newRow("a link into the trash, moved as the link") << QByteArray("pointer") << true;
        // "Trash2" starts with the same letters as "Trash" but is another folder; a bare prefix
        // comparison would refuse it wrongly.
        QTest::newRow("a folder named like the trash") << QByteArray(".local/share/Trash2/x") << true;
        // Such a name marks a trash only at the top folder of a volume; inside a project it is an
        // ordinary folder.
        QTest::newRow("a volume's trash name below the top") << QByteArray("project/.Trash-0/x") << true;
    }
    void leavesTheHomeTrashAlone() {
        QFETCH(QByteArray, path);
        QFETCH(bool, isMoved);
        const QByteArray trash = m_home.dataHome() + "/Trash";
        const QByteArray trashed = trash + "/files/" + Trashed;
        // Rows share one trashed item. The first to run puts it there, whichever row that is, so a
        // single row can also be run alone.
        if (!exists(trashed)) {
            QVERIFY(m_home.folder().makeDir("seed"));
            QVERIFY(Fixtures::writeFile(m_home.folder().filePath("seed/" + Trashed), "trashed"));
            QVERIFY(m_trash.moveToTrash(itemAt(m_home.folder().filePath("seed/" + Trashed))).isMoved);
        }
        const QByteArray door = m_home.folder().filePath("door");
        const QByteArray pointer = m_home.folder().filePath("pointer");
        // symlink fails when the name is taken, so each link is made only if missing. "door" stays
        // from row to row, while "pointer" is trashed by its own row and made again for the next.
        QVERIFY(exists(door) || symlink((trash + "/files").constData(), door.constData()) == 0);
        QVERIFY(exists(pointer) || symlink(trashed.constData(), pointer.constData()) == 0);
        QVERIFY(m_home.folder().makeFile(".local/share/Trash2/x") &&
                m_home.folder().makeFile("project/.Trash-0/x"));

        const QByteArray full = m_home.folder().filePath(path);
        const QByteArray object = Fixtures::snapshot(full);
        // Used only for the refused rows; a move that succeeds rightly adds an item and a record
        // to the trash.
        const QByteArray trashBefore = Fixtures::snapshot(trash);
        const GioTrashService::Result result = m_trash.moveToTrash(itemAt(full));
        QCOMPARE(result.isMoved, isMoved);
        if (isMoved) {
            QVERIFY(!exists(full));
        } else {
            // The exact text tells the service's own guard from a refusal by GIO.
            QCOMPARE(result.error, QStringLiteral("Already in the trash"));
            QCOMPARE(Fixtures::snapshot(trash), trashBefore);
        }
        // The trashed item and its record are whole whatever else happened.
        QCOMPARE(Fixtures::readFile(trashed).value_or("<unreadable>"), QByteArray("trashed"));
        // Looked up in the records directly, as the name is not UTF-8 and trash-cli cannot be
        // asked for it. The record still has to name the path in "seed" that the item came from.
        QVERIFY(!TrashCli::homeTrashRecord(m_home.dataHome(), m_home.folder().filePath("seed/" + Trashed))
                     .isEmpty());
        if (!isMoved)
            QCOMPARE(Fixtures::snapshot(full), object);
    }

    // A volume keeps its trash in ".Trash-<uid>", or in ".Trash/<uid>", at its top folder.
    void leavesAVolumesTrashAlone_data() {
        QTest::addColumn<QByteArray>("path"); // relative to the volume's top folder
        QTest::addColumn<bool>("isMoved");
        const QByteArray uid = QByteArray::number(getuid());
        QTest::newRow("trashed item") << ".Trash-" + uid + "/files/old.txt" << false;
        QTest::newRow("its record") << ".Trash-" + uid + "/info/old.txt.trashinfo" << false;
        QTest::newRow("the trash itself") << ".Trash-" + uid << false;
        QTest::newRow("shared trash") << ".Trash/" + uid + "/files/old.txt" << false;
        // A number after the dash is enough; it need not be the id of the user who runs the test.
        QTest::newRow("another user's trash") << QByteArray(".Trash-4242/files/old.txt") << false;
        QTest::newRow("a trash name below the top") << "shelf/.Trash-" + uid + "/files/old.txt" << true;
        QTest::newRow("no uid after the dash") << QByteArray(".Trash-x/files/old.txt") << true;
    }
    void leavesAVolumesTrashAlone() {
        QFETCH(QByteArray, path);
        QFETCH(bool, isMoved);
        // Each row gets its own image and mount point, again with the tag in hex as the folder
        // name.
        const QByteArray relative = "volumes/" + QByteArray(QTest::currentDataTag()).toHex();
        QVERIFY(m_home.folder().makeDir(relative + "/mnt"));
        const QByteArray mountPoint = m_home.folder().filePath(relative + "/mnt");
        const LoopMount volume(m_home.folder().filePath(relative + "/disk.img"), mountPoint);
        if (!volume.isMounted())
            QSKIP("cannot loop-mount an ext4 image here (needs root and a loop device)");
        const QByteArray uid = QByteArray::number(getuid());
        // All five folders are filled for every row, the real trashes and the lookalikes alike, so
        // the path of the row is the only thing that differs.
        for (const QByteArray& trash : {".Trash-" + uid, ".Trash/" + uid, QByteArray(".Trash-4242"),
                                        "shelf/.Trash-" + uid, QByteArray(".Trash-x")}) {
            QVERIFY(makeFolders(mountPoint + '/' + trash + "/files") &&
                    makeFolders(mountPoint + '/' + trash + "/info"));
            QVERIFY(Fixtures::writeFile(mountPoint + '/' + trash + "/files/old.txt", "old"));
            QVERIFY(Fixtures::writeFile(mountPoint + '/' + trash + "/info/old.txt.trashinfo",
                                        "[Trash Info]\nPath=/old.txt\nDeletionDate=2024-01-01T00:00:00\n"));
        }
        QCOMPARE(chmod((mountPoint + "/.Trash-" + uid).constData(), 0700), 0);

        // Covers the whole volume, so a refused call may not change any of the other folders
        // either.
        const QByteArray before = Fixtures::snapshot(mountPoint);
        const QByteArray full = mountPoint + '/' + path;
        const GioTrashService::Result result = m_trash.moveToTrash(itemAt(full));
        QCOMPARE(result.isMoved, isMoved);
        if (isMoved) {
            QVERIFY(!exists(full));
            // The records written above say /old.txt, so a line ending in the full path can come
            // only from this move.
            QVERIFY(TrashCli::isListed(full));
        } else {
            QCOMPARE(result.error, QStringLiteral("Already in the trash"));
            QCOMPARE(Fixtures::snapshot(mountPoint), before);
        }
    }

    // The same guard needs no mount of one's own: /dev/shm is the top folder of its tmpfs, where
    // anyone may make a trash folder (named for a uid of this run only, so that no other trash is
    // touched). GIO would refuse to trash there anyway; the guard answers before GIO is asked.
    void leavesATrashOnSharedMemoryAlone_data() {
        QTest::addColumn<QByteArray>("path"); // relative to the folder that holds the trash
        QTest::addColumn<bool>("isAtTheTop"); // the trash folder is at /dev/shm itself
        QTest::addColumn<bool>("isGuarded");
        // With process id 4321 this gives ".Trash-1004321".
        const QByteArray trash = ".Trash-" + QByteArray::number(1'000'000 + getpid());
        QTest::newRow("trashed item") << trash + "/files/old.txt" << true << true;
        QTest::newRow("its record") << trash + "/info/old.txt.trashinfo" << true << true;
        QTest::newRow("the trash itself") << trash << true << true;
        QTest::newRow("a trash name below the top") << trash + "/files/old.txt" << false << false;
        // mid(7) cuts off ".Trash-", so the name becomes, for example, ".Trash-x1004321": still
        // particular to this run, but no longer a plain number after the dash.
        QTest::newRow("no uid after the dash")
            << ".Trash-x" + trash.mid(7) + "/files/old.txt" << true << false;
    }
    void leavesATrashOnSharedMemoryAlone() {
        QFETCH(QByteArray, path);
        QFETCH(bool, isAtTheTop);
        QFETCH(bool, isGuarded);
        // Creating an entry in a folder needs both write and search permission on it.
        if (!Fixtures::isOnTmpfs("/dev/shm") || access("/dev/shm", W_OK | X_OK) != 0)
            QSKIP("no tmpfs at /dev/shm that this user may write to");
        QByteArray below("/dev/shm/orvane-trash-XXXXXX");
        QVERIFY(mkdtemp(below.data()));
        const QByteArray holder = isAtTheTop ? QByteArray("/dev/shm") : below;
        // The first part of the path is the trash folder itself, also in the row whose path has no
        // slash.
        const QByteArray trash = holder + '/' + path.split('/').constFirst();
        // Made here, so removed here; below is ours whatever happens.
        const bool isMade = mkdir(trash.constData(), 0700) == 0;
        // Set up before isMade is checked, so "below" is removed even when the trash folder could
        // not be made. A folder that was already at the top is left alone, and a trash inside
        // "below" goes with it.
        const auto cleanup = qScopeGuard([&] {
            if (isMade && isAtTheTop)
                ScratchDir::removeTree(trash);
            ScratchDir::removeTree(below);
        });
        QVERIFY(isMade);
        QVERIFY(makeFolders(trash + "/files") && makeFolders(trash + "/info"));
        QVERIFY(Fixtures::writeFile(trash + "/files/old.txt", "old"));
        QVERIFY(Fixtures::writeFile(trash + "/info/old.txt.trashinfo",
                                    "[Trash Info]\nPath=/old.txt\nDeletionDate=2024-01-01T00:00:00\n"));

        const QByteArray before = snapshot(trash);
        const QByteArray full = holder + '/' + path;
        const GioTrashService::Result result = m_trash.moveToTrash(itemAt(full));
        QVERIFY(!result.isMoved);
        // No row is moved, since GIO refuses tmpfs as well, so the error text is what tells the
        // cases apart. Guarded rows must give exactly this text, and the others must give a
        // different one.
        QCOMPARE(result.error == QStringLiteral("Already in the trash"), isGuarded);
        QCOMPARE(snapshot(trash), before);
    }

private:
    enum Kind { File, Folder, DanglingLink, FolderLink };
    // A name that is not UTF-8, for the item kept in the trash.
    const QByteArray Trashed = "caf\xe9 \xff.txt";

    // Declared before m_trash because members are constructed in this order: the fake home is
    // there before the service, and is destroyed after it.
    GioHome m_home;
    GioTrashService m_trash;
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(tst_GioTrashService)
#include "tst_GioTrashService.moc"
