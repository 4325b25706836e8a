#pragma once

#include "MountRow.h"
#include "system/Volume.h"

#include <QList>

namespace orvane {

// Which mounts the start screen lists, and the volume each becomes: pure functions of the mount table's
// rows, keeping its order.
namespace MountFilter {

// "/" and "/home", and every mount that GLib does not call system-internal, without snap packages
// (squashfs) or mount points that are not folders. These rules need only the table's strings, so the
// detector can skip probing mounts that are left out anyway.
bool isCandidate(const MountRow& row);

// The volumes of `rows`, in their order, each with a new id; a file system mounted twice is listed once,
// at its first row. A row without capacity (absent or 0) is left out; the free
// figure is the user's available space, else the plain free space, else 0; the used figure is the
// total less the plain free space, as df shows it. The name is the label,
// else the mount point's last component. Removable: the device says so, or the mount is under a
// media folder; a removable volume counts as external, everything else as internal.
QList<Volume> toVolumes(const QList<MountRow>& rows);

} // namespace MountFilter

} // namespace orvane
