#pragma once

#include <QByteArray>

#include <optional>

namespace orvane {

// One row of the mount table and what the detector learned about the file system mounted there; a
// plain value, so the listing rules of MountFilter run on fixtures as they do on the live table.
struct MountRow {
    // As the mount table has them: "/dev/sda1", "tmpfs", ...; "/" for the root file system.
    QByteArray devicePath;
    QByteArray mountPoint;
    QByteArray fsType;

    // What stat() of the mount point showed: a folder, on which file system (st_dev). A file system
    // mounted twice shows the same id at both places.
    bool isDirectory = false;
    quint64 fileSystemId = 0;

    // statvfs() figures in bytes; absent when the call failed.
    std::optional<quint64> totalBytes;
    std::optional<quint64> availableBytes; // free to the user (f_bavail)
    std::optional<quint64> freeBytes;      // free in all (f_bfree)

    // The file-system label (raw bytes); empty when the device has none.
    QByteArray label;
    // The block device's own removable flag; absent when the device has none (tmpfs, network, ...).
    std::optional<bool> isRemovable;
};

} // namespace orvane
