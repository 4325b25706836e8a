#pragma once

#include "system/VolumeDetector.h"

#include <QList>

#include <atomic>

namespace orvane::test {

// Detects the volumes it is given, each with a new id on every call as a real detection would, and
// counts the calls. Set the volumes before a detection starts: it reads them on its own thread.
class FakeVolumeDetector final : public VolumeDetector {
public:
    using VolumeDetector::detectVolumes;
    QList<Volume> detectVolumes(const Progress&) override {
        ++calls;
        QList<Volume> fresh = volumes;
        for (Volume& volume : fresh)
            volume.id = QUuid::createUuid();
        return fresh;
    }

    QList<Volume> volumes;
    std::atomic<int> calls = 0;
};

} // namespace orvane::test
