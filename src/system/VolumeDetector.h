#pragma once

#include "Volume.h"

#include <QList>

#include <functional>

namespace orvane {

// Lists the mounted volumes worth scanning, with their capacities and kinds. Nothing is cached:
// every call asks the system afresh. Never fails (problems shorten the list). Any mount can hang, so
// callers keep it off the main thread (VolumeDetection does).
class VolumeDetector {
public:
    // Called with the volumes that have answered so far, in the system's order, each time one more has.
    using Progress = std::function<void(const QList<Volume>&)>;

    virtual ~VolumeDetector() = default;
    // The volumes in the system's mount order, each with a new id. It waits for each mount a few
    // seconds at most: those that have not answered by then are left out.
    virtual QList<Volume> detectVolumes(const Progress& progress) = 0;
    QList<Volume> detectVolumes() { return detectVolumes({}); }
};

} // namespace orvane
