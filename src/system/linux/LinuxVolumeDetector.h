#pragma once

#include "system/VolumeDetector.h"

namespace orvane {

// Volumes from the mount table GLib reads, with capacities from statvfs, labels from
// /dev/disk/by-label and the removable flag from sysfs; which mounts count is MountFilter's rule.
// Each mount is probed on a thread of its own; one that has not answered within two seconds is left
// out (its thread ends whenever the mount answers), since its capacity is unknown and a scan of it
// would wait on it as well.
class LinuxVolumeDetector final : public VolumeDetector {
public:
    using VolumeDetector::detectVolumes;
    QList<Volume> detectVolumes(const Progress& progress) override;
};

} // namespace orvane
