#pragma once

#include "scan/ScanCoordinator.h"

#include <QByteArray>

#include <functional>
#include <memory>

namespace orvane {

class PrivilegedScanProcess;

// The scan helper's output as a scan: read on the walker's thread and handed on as the walk's events,
// its tree written into this process's own FileTree. A stream that breaks off or cannot be read, and a
// helper that fails, end the scan with an error and no tree; a cancelled scan lets go of the helper,
// which then stops.
namespace PrivilegedScanStream {

enum class ReadResult { Data, End, Stopped };
// Appends what `fd` has to `into`, waiting for it; checks `isStopped` every tenth of a second while
// nothing comes.
ReadResult readSome(int fd, QByteArray& into, const std::function<bool()>& isStopped);

// A walk over the started helper's stream, of which `received` has been read already.
ScanCoordinator::Walk walk(std::shared_ptr<PrivilegedScanProcess> process, QByteArray received);

} // namespace PrivilegedScanStream

} // namespace orvane
