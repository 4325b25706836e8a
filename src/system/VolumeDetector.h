#pragma once

#include "Volume.h"

#include <QList>

namespace orvane {

// Lists the mounted volumes worth scanning, with their capacities and kinds. Nothing is cached:
// every call asks the system afresh. Synchronous, main thread, never fails (problems shorten the list).
class VolumeDetector {
public:
    virtual ~VolumeDetector() = default;
    // The volumes in the system's mount order, each with a new id.
    virtual QList<Volume> detectVolumes() = 0;
};

} // namespace orvane
