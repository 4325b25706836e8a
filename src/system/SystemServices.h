#pragma once

namespace orvane {

class ClipboardService;
class FileManagerService;
class FullDiskAccessChecker;
class PrivilegedScanLauncher;
class TrashService;
class VolumeDetector;

// Every platform service the application uses, handed to the shell as one object. The services are
// owned elsewhere (the platform's bundle, or a test's fakes) and outlive this.
struct SystemServices {
    TrashService& trash;
    FileManagerService& fileManager;
    ClipboardService& clipboard;
    VolumeDetector& volumeDetector;
    FullDiskAccessChecker& fullDiskAccess;
    PrivilegedScanLauncher& privilegedScan;
};

} // namespace orvane
