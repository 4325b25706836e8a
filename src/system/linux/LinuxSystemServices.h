#pragma once

#include "DBusFileManagerService.h"
#include "GioTrashService.h"
#include "LinuxFullDiskAccessChecker.h"
#include "LinuxVolumeDetector.h"
#include "PkexecScanLauncher.h"
#include "QtClipboardService.h"
#include "system/SystemServices.h"

namespace orvane {

// Owns the Linux implementation of every platform service; services() hands them out as one bundle
// that stays valid while this object lives. Create it after the QGuiApplication.
class LinuxSystemServices final {
public:
    LinuxSystemServices() = default;
    LinuxSystemServices(const LinuxSystemServices&) = delete;
    LinuxSystemServices& operator=(const LinuxSystemServices&) = delete;

    SystemServices services() {
        return {m_trash, m_fileManager, m_clipboard, m_volumeDetector, m_fullDiskAccess, m_privilegedScan};
    }

private:
    GioTrashService m_trash;
    DBusFileManagerService m_fileManager;
    QtClipboardService m_clipboard;
    LinuxVolumeDetector m_volumeDetector;
    LinuxFullDiskAccessChecker m_fullDiskAccess;
    PkexecScanLauncher m_privilegedScan;
};

} // namespace orvane
