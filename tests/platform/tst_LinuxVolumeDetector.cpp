/*
 * Checks volume detection against the running machine instead of made-up rows. One test reads the
 * mount table a second way, through findmnt, and matches each detected volume to its row; another
 * compares two detections made in a row; the last mounts a disk image of its own, binds it to a
 * second folder and looks for it in the result. That last test is skipped where the image cannot
 * be mounted.
 */
#include "LoopMount.h"
#include "MountPoints.h"
#include "ScratchDir.h"
#include "system/linux/LinuxVolumeDetector.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <algorithm>

using orvane::LinuxVolumeDetector;
using orvane::Volume;
using orvane::test::LoopMount;
using orvane::test::mountPoints;
using orvane::test::runProcess;
using orvane::test::ScratchDir;

namespace {

struct FindmntRow {
    QByteArray target;
    QByteArray fsType;
    quint64 size = 0;
};

// The machine's mount table as util-linux's findmnt reads it, in its order.
QList<FindmntRow> findmnt() {
    const auto result = runProcess(QStringLiteral("findmnt"),
                                   {"--list", "--json", "--bytes", "--output", "TARGET,FSTYPE,SIZE"});
    QList<FindmntRow> rows;
    // If findmnt fails or prints no valid JSON, each step here yields an empty value, so the
    // result is an empty list, which the caller must reject.
    const QJsonArray systems = QJsonDocument::fromJson(result.output).object().value("filesystems").toArray();
    for (const QJsonValue& value : systems) {
        const QJsonObject system = value.toObject();
        // Going through QVariant accepts a size given as a number or as a quoted string; a null
        // one becomes 0.
        rows.append({system.value("target").toString().toUtf8(), system.value("fstype").toString().toUtf8(),
                     quint64(system.value("size").toVariant().toULongLong())});
    }
    return rows;
}

} // namespace

class tst_LinuxVolumeDetector final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Checks from the detector's side: a volume without a table row fails, but a row without a
    // volume does not, since many mounts are left out on purpose. Only "/" must be there.
    void matchesTheMachinesTable() {
        const QList<FindmntRow> table = findmnt();
        QVERIFY(!table.isEmpty());
        LinuxVolumeDetector detector;
        const QList<Volume> volumes = detector.detectVolumes();
        const QList<QByteArray> points = mountPoints(volumes);
        QVERIFY(points.contains("/"));
        QCOMPARE(QSet<QByteArray>(points.cbegin(), points.cend()).size(), points.size());

        const QSet<QByteArray> pseudo{"proc",   "sysfs",   "devtmpfs",  "devpts",   "tmpfs",
                                      "cgroup", "cgroup2", "overlay",   "squashfs", "autofs",
                                      "mqueue", "debugfs", "securityfs"};
        // Starts below the first valid index, so that a volume at row 0 passes the strict
        // comparison.
        qsizetype lastIndex = -1;
        for (const Volume& volume : volumes) {
            // The last row of a target is the mount that shows there.
            const auto row = std::find_if(table.crbegin(), table.crend(),
                                          [&](const FindmntRow& r) { return r.target == volume.mountPoint; });
            // Must come before row is dereferenced: a failed check returns from the test.
            QVERIFY2(row != table.crend(), volume.mountPoint.constData());
            // The root and /home hold the user's data whatever holds them: a container's root is an
            // overlay, a live system's a tmpfs.
            const bool holdsUserData = volume.mountPoint == "/" || volume.mountPoint == "/home";
            QVERIFY2(holdsUserData || !pseudo.contains(row->fsType), volume.mountPoint.constData());
            QCOMPARE(volume.totalBytes, row->size);
            QVERIFY(volume.totalBytes > 0);
            // Free space can change between the two readings, so only its upper bound is checked.
            QVERIFY(volume.freeBytes <= volume.totalBytes);
            // The system's order.
            const qsizetype index = std::distance(table.cbegin(), row.base()) - 1;
            // A reverse iterator's base() lies one past its element: a match at row 3 gives
            // distance 4, hence index 3.
            QVERIFY(index > lastIndex);
            lastIndex = index;
        }
        const Volume root = volumes[points.indexOf("/")];
        QVERIFY(!root.name.isEmpty());
    }

    void everyDetectionDrawsNewIds() {
        LinuxVolumeDetector detector;
        const QList<Volume> first = detector.detectVolumes();
        const QList<Volume> second = detector.detectVolumes();
        QCOMPARE(mountPoints(second), mountPoints(first));
        // Without this, two empty results would pass, as the loop would check nothing.
        QVERIFY(!first.isEmpty());
        for (qsizetype i = 0; i < first.size(); ++i) {
            QVERIFY(!first[i].id.isNull());
            QVERIFY(first[i].id != second[i].id);
        }
    }

    // A disk image mounted in a folder is listed under the folder's name; mounted a second time
    // (a bind mount), it is still listed once.
    void listsAMountedImageOnce() {
        ScratchDir scratch;
        QVERIFY(scratch.makeDir("Backup Disk") && scratch.makeDir("again"));
        const QByteArray mountPoint = scratch.filePath("Backup Disk");
        const LoopMount image(scratch.filePath("disk.img"), mountPoint);
        if (!image.isMounted())
            QSKIP("cannot loop-mount an ext4 image here (needs root and a loop device)");
        const QByteArray bound = scratch.filePath("again");
        QCOMPARE(runProcess(QStringLiteral("mount"),
                            {"--bind", QFile::decodeName(mountPoint), QFile::decodeName(bound)})
                     .exitCode,
                 0);
        // Runs on every return from here on, failed checks included. Being declared after image,
        // it undoes the bind before image and then scratch are destroyed.
        const auto unbind =
            qScopeGuard([&] { runProcess(QStringLiteral("umount"), {QFile::decodeName(bound)}); });

        const QList<Volume> volumes = LinuxVolumeDetector().detectVolumes();
        const QList<QByteArray> points = mountPoints(volumes);
        QCOMPARE(points.count(mountPoint), 1);
        QVERIFY(!points.contains(bound));
        const Volume& volume = volumes[points.indexOf(mountPoint)];
        QCOMPARE(volume.name, QByteArray("Backup Disk"));
        // The shift binds tighter than the comparison: the limit is 8 << 20 = 8388608 bytes, or 8
        // MiB.
        QVERIFY(volume.totalBytes > 0 && volume.totalBytes <= 8 << 20);
        QVERIFY(!volume.isRemovable);
        QVERIFY(volume.isInternal);
    }
};

QTEST_GUILESS_MAIN(tst_LinuxVolumeDetector)
#include "tst_LinuxVolumeDetector.moc"
