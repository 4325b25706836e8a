#pragma once

#include <QString>

namespace orvane {

// One started scan helper: the reading end of its output, and how it ended.
class PrivilegedScanProcess {
public:
    struct Ending {
        // Why the helper never ran, in one line for the user (the dialog was dismissed, the user may
        // not, no polkit); empty when it ran.
        QString refusal;
        // The helper's own exit code when it ran; -1 when it did not end by itself.
        int exitCode = -1;
    };

    // Lets go of the output without waiting: a helper still writing stops at its next write.
    virtual ~PrivilegedScanProcess() = default;
    // Where the helper's stream is read from.
    virtual int output() const = 0;
    // Closes the output and waits for the helper to end. Once only.
    virtual Ending finish() = 0;

protected:
    PrivilegedScanProcess() = default;
    PrivilegedScanProcess(const PrivilegedScanProcess&) = default;
    PrivilegedScanProcess& operator=(const PrivilegedScanProcess&) = default;
};

} // namespace orvane
