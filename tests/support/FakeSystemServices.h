#pragma once

#include "FakeClipboard.h"
#include "FakeFileManager.h"
#include "FakeFullDiskAccess.h"
#include "FakePrivilegedScanLauncher.h"
#include "FakeTrash.h"
#include "FakeVolumeDetector.h"
#include "system/SystemServices.h"

namespace orvane::test {

// One fake of every platform service: none touches the system, each records what it was asked.
struct FakeSystemServices {
    FakeTrash trash;
    FakeFileManager fileManager;
    FakeClipboard clipboard;
    FakeVolumeDetector volumeDetector;
    FakeFullDiskAccess fullDiskAccess;
    FakePrivilegedScanLauncher privilegedScan;

    SystemServices services() {
        return {trash, fileManager, clipboard, volumeDetector, fullDiskAccess, privilegedScan};
    }
};

} // namespace orvane::test
