#include <gio/gunixmounts.h>

#include "MountFilter.h"

#include "model/FilePath.h"

#include <QSet>

namespace orvane::MountFilter {

namespace {

bool isAtOrBelow(const QByteArray& path, const QByteArray& folder) {
    return path == folder || path.startsWith(folder + '/');
}

// Snap packages are squashfs images on loop devices under /snap (/var/lib/snapd/snap on some
// distributions); squashfs is read-only packaged software wherever it is mounted.
bool isPackageImage(const MountRow& row) {
    return row.fsType == "squashfs" || isAtOrBelow(row.mountPoint, "/snap") ||
           isAtOrBelow(row.mountPoint, "/var/lib/snapd");
}

bool isSystemInternal(const MountRow& row) {
    return g_unix_is_mount_path_system_internal(row.mountPoint.constData()) ||
           g_unix_is_system_fs_type(row.fsType.constData()) ||
           g_unix_is_system_device_path(row.devicePath.constData());
}

// The desktop mounts the user's media (udisks, automounters) below these folders.
bool isUnderMediaFolder(const QByteArray& mountPoint) {
    return mountPoint.startsWith("/media/") || mountPoint.startsWith("/run/media/");
}

} // namespace

bool isCandidate(const MountRow& row) {
    // A NUL would cut the strings GLib sees; no real mount table row carries one.
    if (row.mountPoint.contains('\0') || row.fsType.contains('\0') || row.devicePath.contains('\0'))
        return false;
    // GLib counts both as system paths, but they hold the user's data.
    if (row.mountPoint == "/" || row.mountPoint == "/home")
        return true;
    return !isPackageImage(row) && !isSystemInternal(row);
}

QList<Volume> toVolumes(const QList<MountRow>& rows) {
    QList<Volume> volumes;
    QSet<quint64> listedFileSystems;
    for (const MountRow& row : rows) {
        if (!isCandidate(row) || !row.isDirectory || listedFileSystems.contains(row.fileSystemId))
            continue;
        listedFileSystems.insert(row.fileSystemId);
        const quint64 total = row.totalBytes.value_or(0);
        if (total == 0)
            continue;
        Volume volume;
        volume.id = QUuid::createUuid();
        volume.name = row.label.isEmpty() ? FilePath::lastComponent(row.mountPoint) : row.label;
        volume.mountPoint = row.mountPoint;
        volume.totalBytes = total;
        volume.freeBytes = row.availableBytes.value_or(row.freeBytes.value_or(0));
        const quint64 blocksFree = row.freeBytes.value_or(volume.freeBytes);
        volume.usedBytes = total > blocksFree ? total - blocksFree : 0;
        volume.isRemovable = row.isRemovable.value_or(false) || isUnderMediaFolder(row.mountPoint);
        volume.isInternal = !volume.isRemovable;
        volumes.append(volume);
    }
    return volumes;
}

} // namespace orvane::MountFilter
