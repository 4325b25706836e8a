#pragma once

#include <QByteArray>

namespace orvane {

// Whether a folder is where a volume is mounted, so that a scan of it stands for the whole volume.
namespace MountRoot {

// True for "/" and for the root of any mount; false for any other folder or when it cannot be told.
// Asks the file system: not on the main thread.
bool isMountRoot(const QByteArray& path);

} // namespace MountRoot

} // namespace orvane
