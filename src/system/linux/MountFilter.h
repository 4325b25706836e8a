#pragma once

#include "MountRow.h"
#include "system/Volume.h"

#include <QList>

namespace orvane {

// Which mounts the start screen lists, and the volume each becomes: "/" and "/home", plus every mount
// that GLib does not call system-internal, without snap packages (squashfs) or mount points that are
// not folders; a file system mounted twice is listed once, at its first place in the table. Pure
// functions of the rows: the system's order is kept and every volume gets a new id.
namespace MountFilter {

// The rules that need only the table's strings (device, mount point, type), so the detector can skip
// probing mounts that are left out anyway.
bool isCandidate(const MountRow& row);

// The volumes of `rows`, in their order. A row without capacity (absent or 0) is left out; the free
// figure is the user's available space, else the plain free space, else 0. The name is the label,
// else the mount point's last component. Removable: the device says so, or the mount is under a
// media folder; a removable volume counts as external, everything else as internal.
QList<Volume> toVolumes(const QList<MountRow>& rows);

} // namespace MountFilter

} // namespace orvane
