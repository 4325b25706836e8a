/*
 * Tests how mount rows become volumes, using hand-built rows, so the result does not depend on the
 * machine's own mounts. The helpers build an ordinary row that would be listed, and each case
 * changes what it is about. Two table-driven tests cover which rows survive, in what order, and
 * how the fields of a survivor are worked out; the last one calls the conversion twice to compare
 * ids.
 */
#include "MountPoints.h"
#include "system/linux/MountFilter.h"

#include <QTest>

using orvane::MountRow;
using orvane::Volume;
using orvane::test::mountPoints;
namespace MountFilter = orvane::MountFilter;

// Makes the type known to Qt's meta-type system, so that test data columns can carry it, alone or
// in a QList.
Q_DECLARE_METATYPE(MountRow)

namespace {

// A probed row of a disk-backed folder with 1000 bytes, 400 of them available to the user.
MountRow row(const QByteArray& device, const QByteArray& mountPoint, const QByteArray& fsType,
             quint64 fileSystemId) {
    MountRow mount;
    mount.devicePath = device;
    mount.mountPoint = mountPoint;
    mount.fsType = fsType;
    mount.isDirectory = true;
    // Rows with the same id count as one file system, so rows that should both be listed need
    // different ids.
    mount.fileSystemId = fileSystemId;
    mount.totalBytes = 1000;
    mount.availableBytes = 400;
    // Differs from the available figure so that a test can tell which was used: free space is
    // expected to be 400, used space 1000 - 500 = 500.
    mount.freeBytes = 500;
    return mount;
}

// Takes the row by value, so the caller's row stays unchanged. A total of 0 and an absent one are
// separate cases.
MountRow withCapacity(MountRow mount, std::optional<quint64> total) {
    mount.totalBytes = total;
    return mount;
}

} // namespace

class tst_MountFilter final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void listsTheRightMounts_data() {
        QTest::addColumn<QList<MountRow>>("rows");
        QTest::addColumn<QList<QByteArray>>("expected");

        const MountRow root = row("/dev/sda2", "/", "ext4", 1);
        QTest::newRow("pseudo file systems left out")
            << QList<MountRow>{row("proc", "/proc", "proc", 10),
                               row("sysfs", "/sys", "sysfs", 11),
                               root,
                               row("devtmpfs", "/dev", "devtmpfs", 12),
                               row("tmpfs", "/run", "tmpfs", 13),
                               row("tmpfs", "/dev/shm", "tmpfs", 14),
                               row("cgroup2", "/sys/fs/cgroup", "cgroup2", 15),
                               row("overlay", "/var/lib/docker/overlay2/x/merged", "overlay", 16)}
            << QList<QByteArray>{"/"};
        // These rows have ordinary disk types and a capacity, so only their mount points can rule
        // them out.
        QTest::newRow("system folders left out, /home kept")
            << QList<MountRow>{root, row("/dev/sda1", "/boot", "ext4", 2),
                               row("/dev/sda3", "/home", "ext4", 3), row("/dev/sda4", "/var", "xfs", 4),
                               row("/dev/sda5", "/tmp", "ext4", 5)}
            << QList<QByteArray>{"/", "/home"};
        QTest::newRow("no capacity left out")
            << QList<MountRow>{root, withCapacity(row("portal", "/run/user/1000/doc", "fuse.portal", 20), 0),
                               withCapacity(row("/dev/sdb1", "/mnt/odd", "ext4", 21), std::nullopt),
                               row("/dev/sdc1", "/mnt/data", "ext4", 22)}
            << QList<QByteArray>{"/", "/mnt/data"};
        // Rows one and three share id 7, rows two and four id 1. The earlier row wins even when
        // the later one has the more familiar path: /srv/data stays and /home/ann/data goes.
        QTest::newRow("a bind mount listed once, at its first place")
            << QList<MountRow>{row("/dev/sdb1", "/srv/data", "ext4", 7), root,
                               row("/dev/sdb1", "/home/ann/data", "ext4", 7),
                               row("/dev/sda2", "/mnt/rootagain", "ext4", 1)}
            << QList<QByteArray>{"/srv/data", "/"};
        // The squashfs under /opt goes too, so the type is enough without a snap folder. The ext4
        // image stays, so a loop device alone is no reason to leave a mount out.
        QTest::newRow("snap packages left out, a loop-mounted disk image kept")
            << QList<MountRow>{root, row("/dev/loop3", "/snap/core22/1122", "squashfs", 30),
                               row("/dev/loop4", "/var/lib/snapd/snap/gtk/9", "squashfs", 31),
                               row("/dev/loop5", "/opt/app.sqfs", "squashfs", 32),
                               row("/dev/loop6", "/mnt/image", "ext4", 33)}
            << QList<QByteArray>{"/", "/mnt/image"};
        // Containers bind-mount single files like this one. Its id differs from root's, so it is
        // not dropped as a duplicate but for being no folder.
        MountRow file = row("/dev/sda2", "/etc/resolv.conf", "ext4", 40);
        file.isDirectory = false;
        QTest::newRow("a mount point that is no folder left out")
            << QList<MountRow>{file, root} << QList<QByteArray>{"/"};
        // The root stays in third place, so nothing is sorted. A disk under /run/media is listed
        // although the tmpfs on /run itself is not.
        QTest::newRow("removable media and network shares kept, in the system's order")
            << QList<MountRow>{row("/dev/sdd1", "/media/ann/STICK", "vfat", 50),
                               row("server:/export", "/net/share", "nfs4", 51), root,
                               row("/dev/sde1", "/run/media/ann/Backup", "exfat", 52)}
            << QList<QByteArray>{"/media/ann/STICK", "/net/share", "/", "/run/media/ann/Backup"};
        // The length is given because a plain C string would end at the NUL: the 8 bytes would
        // shrink to "/mnt/a", an ordinary path that would be listed.
        QTest::newRow("a NUL in a string left out")
            << QList<MountRow>{row("/dev/sdb1", QByteArray("/mnt/a\0b", 8), "ext4", 60), root}
            << QList<QByteArray>{"/"};
        QTest::newRow("empty table") << QList<MountRow>{} << QList<QByteArray>{};
    }
    void listsTheRightMounts() {
        QFETCH(QList<MountRow>, rows);
        QFETCH(QList<QByteArray>, expected);
        QCOMPARE(mountPoints(MountFilter::toVolumes(rows)), expected);
    }

    // Expected free space is the available figure, else the plain free one, else 0. Used space is
    // the total minus the plain free figure, never below 0, whatever is available.
    void fillsTheFields_data() {
        QTest::addColumn<MountRow>("mount");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<quint64>("freeBytes");
        QTest::addColumn<quint64>("usedBytes");
        QTest::addColumn<bool>("isRemovable");
        QTest::addColumn<bool>("isInternal");

        const MountRow plain = row("/dev/sdb1", "/mnt/Data Disk", "ext4", 1);
        QTest::newRow("no label: last component")
            << plain << QByteArray("Data Disk") << quint64(400) << quint64(500) << false << true;
        // "/" has no last component to take a name from, so the whole path serves as the name.
        QTest::newRow("root without label") << row("/dev/sda2", "/", "ext4", 1) << QByteArray("/")
                                            << quint64(400) << quint64(500) << false << true;
        MountRow labelled = plain;
        // The byte 0xff never occurs in valid UTF-8, so this label survives only if its bytes are
        // passed on without a trip through text.
        labelled.label = "Archiv\xc3\xa9 \xff";
        QTest::newRow("label wins") << labelled << labelled.label << quint64(400) << quint64(500) << false
                                    << true;

        // Free space is not capped by the plain figure: 900 is reported while used stays 1000 -
        // 500 = 500, so the two may add up to more than the total.
        MountRow moreAvailable = plain;
        moreAvailable.availableBytes = 900;
        QTest::newRow("available wins even when larger")
            << moreAvailable << QByteArray("Data Disk") << quint64(900) << quint64(500) << false << true;
        MountRow onlyFree = plain;
        onlyFree.availableBytes.reset();
        QTest::newRow("only the plain figure")
            << onlyFree << QByteArray("Data Disk") << quint64(500) << quint64(500) << false << true;
        // Copied from onlyFree, so both figures are now absent: free falls to 0 and used becomes
        // the full 1000.
        MountRow noFree = onlyFree;
        noFree.freeBytes.reset();
        QTest::newRow("no free figure")
            << noFree << QByteArray("Data Disk") << quint64(0) << quint64(1000) << false << true;
        // In unsigned arithmetic 1000 - 1200 would wrap round to a huge number; used must be 0
        // instead, while the 1200 is reported as it is.
        MountRow noAvailable = plain;
        noAvailable.availableBytes.reset();
        noAvailable.freeBytes = 1200;
        QTest::newRow("more free than total")
            << noAvailable << QByteArray("Data Disk") << quint64(1200) << quint64(0) << false << true;

        MountRow removable = plain;
        removable.isRemovable = true;
        QTest::newRow("device says removable")
            << removable << QByteArray("Data Disk") << quint64(400) << quint64(500) << true << false;
        MountRow fixed = plain;
        fixed.isRemovable = false;
        QTest::newRow("device says fixed")
            << fixed << QByteArray("Data Disk") << quint64(400) << quint64(500) << false << true;
        // The place outweighs the device's own answer: USB hard disks often report themselves as
        // fixed.
        MountRow media = row("/dev/sdc1", "/run/media/ann/USB", "vfat", 2);
        media.isRemovable = false;
        QTest::newRow("under a media folder")
            << media << QByteArray("USB") << quint64(400) << quint64(500) << true << false;
    }
    void fillsTheFields() {
        QFETCH(MountRow, mount);
        const QList<Volume> volumes = MountFilter::toVolumes({mount});
        // Must hold before first() is called, which needs a non-empty list.
        QCOMPARE(volumes.size(), 1);
        const Volume& volume = volumes.first();
        QTEST(volume.name, "name");
        QCOMPARE(volume.mountPoint, mount.mountPoint);
        // A literal will do, since each data row keeps the total set by row().
        QCOMPARE(volume.totalBytes, quint64(1000));
        QTEST(volume.freeBytes, "freeBytes");
        QTEST(volume.usedBytes, "usedBytes");
        QTEST(volume.isRemovable, "isRemovable");
        QTEST(volume.isInternal, "isInternal");
    }

    void everyCallDrawsNewIds() {
        const QList<MountRow> rows{row("/dev/sda2", "/", "ext4", 1),
                                   row("/dev/sdb1", "/mnt/data", "ext4", 2)};
        const QList<Volume> first = MountFilter::toVolumes(rows);
        const QList<Volume> second = MountFilter::toVolumes(rows);
        QCOMPARE(mountPoints(second), mountPoints(first));
        QCOMPARE(first.size(), 2);
        QVERIFY(!first[0].id.isNull());
        QVERIFY(first[0].id != first[1].id);
        for (qsizetype i = 0; i < first.size(); ++i) {
            QVERIFY(first[i].id != second[i].id);
            // With the first call's id put in, the volumes must compare equal: nothing but the id
            // may change between calls.
            Volume sameId = second[i];
            sameId.id = first[i].id;
            QCOMPARE(sameId, first[i]);
        }
    }
};

QTEST_GUILESS_MAIN(tst_MountFilter)
#include "tst_MountFilter.moc"
