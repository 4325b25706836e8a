#pragma once

#include <QByteArray>
#include <QHash>

#include <optional>

namespace orvane {

// What udev and sysfs tell about block devices: labels and the removable flag. The folders are
// parameters so that fixtures can stand in for /dev/disk/by-label and /sys.
namespace BlockDevices {

// Every label under `byLabelFolder` (udev's escapes such as "\x20" undone), keyed by the canonical
// path of the device its link points to.
QHash<QByteArray, QByteArray> labelsByDevice(const QByteArray& byLabelFolder = "/dev/disk/by-label");

// The canonical path of the absolute `path` (links resolved); empty when it does not exist or is relative.
QByteArray canonicalPath(const QByteArray& path);

// The removable flag of the block device major:minor, read from the whole disk when it is a
// partition; absent when sysfs has no such device or no flag.
std::optional<bool> isRemovable(quint32 major, quint32 minor, const QByteArray& sysfsRoot = "/sys");

} // namespace BlockDevices

} // namespace orvane
