#pragma once

#include "PrivilegedScanProcess.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace orvane {

// Starts Orvane's scan helper with root's rights for one folder, through the system's own
// authentication; the helper writes the scan stream (ScanStreamFormat) to its output.
class PrivilegedScanLauncher {
public:
    struct Launch {
        std::unique_ptr<PrivilegedScanProcess> process;
        // Why nothing was started, in one line for the user; empty when `process` is set.
        QString refusal;
    };

    virtual ~PrivilegedScanLauncher() = default;
    // Starts the helper for `folder` (raw bytes) and returns at once: authentication is still to come.
    // Any thread.
    virtual Launch launch(const QByteArray& folder) = 0;
};

} // namespace orvane
