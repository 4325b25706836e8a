/*
 * Checks how mount table text becomes a list of mounts, and how that list is narrowed to the mount
 * points a walk below one root must recognise. The parser gets literal text and the lookup gets a
 * hand-made table, so nothing is really mounted and no privileges are needed. The folders named in
 * the lookup table do exist on disk, because a mount point is found by the inode of its parent
 * folder together with its own name.
 */
#include "ScratchDir.h"
#include "scan/ForeignMounts.h"

#include <QTest>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

using orvane::ForeignMounts;
using orvane::test::ScratchDir;

namespace {

// Gives 0 when the path cannot be examined, so a caller has to rule out 0 before it relies on the
// result.
quint64 inodeOf(const QByteArray& path) {
    struct stat status {};
    return lstat(path.constData(), &status) == 0 ? status.st_ino : 0;
}

// One line per mount in table order, such as "/mnt/parent 98:0", so a failed comparison prints
// readable text.
QByteArrayList describe(const std::vector<ForeignMounts::Mount>& mounts) {
    QByteArrayList lines;
    for (const ForeignMounts::Mount& mount : mounts)
        lines << mount.mountPoint + ' ' + QByteArray::number(major(mount.device)) + ':' +
                     QByteArray::number(minor(mount.device));
    return lines;
}

} // namespace

class tst_ForeignMounts final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parsesTheMountTable_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArrayList>("expected");
        QTest::newRow("plain") << QByteArray("26 32 0:24 / /proc rw,relatime - proc proc rw\n"
                                             "36 35 98:0 /mnt1 /mnt/parent rw - ext3 /dev/root rw\n")
                               << QByteArrayList{"/proc 0:24", "/mnt/parent 98:0"};
        // The table writes these bytes as three octal digits: \040 is a space, \011 a tab, \012 a
        // newline and \134 a backslash.
        QTest::newRow("escaped space, tab, newline and backslash")
            << QByteArray("40 1 8:1 / /media/My\\040Disk\\011\\012\\134x rw - vfat /dev/sdb1 rw\n")
            << QByteArrayList{"/media/My Disk\t\n\\x 8:1"};
        // Skipped in turn: an empty line, one that ends after the device, one whose device is not
        // major:minor, and one with a relative mount point. The last line counts although no
        // newline ends it.
        QTest::newRow("lines that are no mounts")
            << QByteArray("\n41 1 8:1\n42 1 junk / /a rw - ext4 x rw\n43 1 8:2 / relative rw - ext4 y rw\n"
                          "44 1 259:3 / /b rw - ext4 z rw")
            << QByteArrayList{"/b 259:3"};
    }
    void parsesTheMountTable() {
        QFETCH(QByteArray, text);
        QFETCH(QByteArrayList, expected);
        QCOMPARE(describe(ForeignMounts::parse(text)), expected);
    }

    // Mount points of other file systems strictly below the root, found by the folder that holds them
    // and their name; a mount inside one of them, the root's own file system mounted again, mounts
    // outside the root and a mount hidden by a later one at the root are left out.
    void findsTheMountPointsBelowTheRoot() {
        ScratchDir dir;
        QVERIFY(dir.makeDir("root/a/nfs/inner") && dir.makeDir("root/again") && dir.makeDir("outside"));
        const QByteArray root = dir.filePath("root");
        const dev_t own = makedev(1, 1);
        // The later entry for the root gives it device 1:1, which is why "again", also 1:1, is not
        // foreign. Had 9:8 been taken instead, "again" would be reported.
        const std::vector<ForeignMounts::Mount> table{
            {"/", makedev(9, 9)},
            {root, makedev(9, 8)},
            {root, own},
            {root + "/a/nfs", makedev(0, 50)},
            {root + "/a/nfs/inner", makedev(0, 51)},
            {root + "/again", own},
            {dir.filePath("outside"), makedev(0, 52)},
        };
        // Reached through a trailing slash, as a user may write it.
        const ForeignMounts mounts = ForeignMounts::below(root + '/', table);
        const quint64 a = inodeOf(root + "/a");
        QVERIFY(a != 0);
        QVERIFY(mounts.isMountPoint(a, "nfs", DT_DIR));
        // A directory listing may leave the type unknown, so the name and the parent's inode have
        // to be enough.
        QVERIFY(mounts.isMountPoint(a, "nfs", DT_UNKNOWN));
        QVERIFY(!mounts.isMountPoint(a, "nfs", DT_REG));
        QVERIFY(!mounts.isMountPoint(a, "nf", DT_DIR));
        QVERIFY(!mounts.isMountPoint(inodeOf(root), "nfs", DT_DIR));
        QVERIFY(!mounts.isMountPoint(inodeOf(root + "/a/nfs"), "inner", DT_DIR));
        QVERIFY(!mounts.isMountPoint(inodeOf(root), "again", DT_DIR));
        QVERIFY(!mounts.isMountPoint(inodeOf(dir.path()), "outside", DT_DIR));
    }

    void noneBelowARootThatIsNotThere() {
        QVERIFY(ForeignMounts::below("/no/such/folder", {{"/no/such/folder/x", makedev(0, 1)}}).isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_ForeignMounts)
#include "tst_ForeignMounts.moc"
