#pragma once

#include "system/VolumeDetector.h"

namespace orvane {

// Volumes from the mount table GLib reads, with capacities from statvfs, labels from
// /dev/disk/by-label and the removable flag from sysfs; which mounts count is MountFilter's rule.
class LinuxVolumeDetector final : public VolumeDetector {
public:
    QList<Volume> detectVolumes() override;
};

} // namespace orvane
