#pragma once

#include "system/VolumeDetector.h"

#include <QList>

namespace orvane::test {

// Detects the volumes it is given, each with a new id on every call as a real detection would, and
// counts the calls.
class FakeVolumeDetector final : public VolumeDetector {
public:
    QList<Volume> detectVolumes() override {
        ++calls;
        QList<Volume> fresh = volumes;
        for (Volume& volume : fresh)
            volume.id = QUuid::createUuid();
        return fresh;
    }

    QList<Volume> volumes;
    int calls = 0;
};

} // namespace orvane::test
