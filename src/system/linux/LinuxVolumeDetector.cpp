#include <gio/gunixmounts.h>

#include "LinuxVolumeDetector.h"

#include "BlockDevices.h"
#include "MountFilter.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>

namespace orvane {

namespace {

QList<MountRow> readMountTable() {
    QList<MountRow> rows;
    GList* entries = g_unix_mounts_get(nullptr);
    for (GList* item = entries; item; item = item->next) {
        auto* entry = static_cast<GUnixMountEntry*>(item->data);
        MountRow row;
        row.devicePath = g_unix_mount_get_device_path(entry);
        row.mountPoint = g_unix_mount_get_mount_path(entry);
        row.fsType = g_unix_mount_get_fs_type(entry);
        rows.append(row);
    }
    g_list_free_full(entries, reinterpret_cast<GDestroyNotify>(g_unix_mount_free));
    return rows;
}

// Fills in what stat, statvfs, udev and sysfs say about the mount.
void probe(MountRow& row, const QHash<QByteArray, QByteArray>& labels) {
    struct stat mountStat {};
    if (stat(row.mountPoint.constData(), &mountStat) != 0)
        return;
    row.isDirectory = S_ISDIR(mountStat.st_mode);
    row.fileSystemId = mountStat.st_dev;

    struct statvfs fs {};
    if (statvfs(row.mountPoint.constData(), &fs) == 0) {
        row.totalBytes = quint64(fs.f_blocks) * fs.f_frsize;
        row.availableBytes = quint64(fs.f_bavail) * fs.f_frsize;
        row.freeBytes = quint64(fs.f_bfree) * fs.f_frsize;
    }

    row.label = labels.value(BlockDevices::canonicalPath(row.devicePath));

    // The block device behind the mount; file systems without one (btrfs subvolumes, tmpfs) show an
    // anonymous st_dev that sysfs does not know. Sources like "tmpfs" are names, not paths.
    struct stat deviceStat {};
    const bool isBlockDevice = row.devicePath.startsWith('/') &&
                               stat(row.devicePath.constData(), &deviceStat) == 0 &&
                               S_ISBLK(deviceStat.st_mode);
    const dev_t device = isBlockDevice ? deviceStat.st_rdev : mountStat.st_dev;
    row.isRemovable = BlockDevices::isRemovable(major(device), minor(device));
}

} // namespace

QList<Volume> LinuxVolumeDetector::detectVolumes() {
    const QHash<QByteArray, QByteArray> labels = BlockDevices::labelsByDevice();
    QList<MountRow> rows = readMountTable();
    rows.removeIf([](const MountRow& row) { return !MountFilter::isCandidate(row); });
    for (MountRow& row : rows)
        probe(row, labels);
    return MountFilter::toVolumes(rows);
}

} // namespace orvane
