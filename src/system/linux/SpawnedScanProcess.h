#pragma once

#include "system/PrivilegedScanProcess.h"

#include <QByteArray>

#include <sys/types.h>

namespace orvane {

// A scan helper started through pkexec: its output and its error text are pipes of this process.
// pkexec's exit codes 126 (dialog dismissed) and 127 (not allowed, or no polkit to ask) mean the helper
// never ran; its error text tells those apart.
class SpawnedScanProcess final : public PrivilegedScanProcess {
public:
    SpawnedScanProcess(pid_t process, int output, int errors);
    ~SpawnedScanProcess() override;
    SpawnedScanProcess(const SpawnedScanProcess&) = delete;
    SpawnedScanProcess& operator=(const SpawnedScanProcess&) = delete;

    int output() const override { return m_output; }
    Ending finish() override;

    // The line for the user about pkexec's refusal with `exitCode` and error text `errors`; empty
    // when the exit code is the helper's own.
    static QString refusalOf(int exitCode, const QByteArray& errors);

private:
    void closeStreams();

    pid_t m_process;
    int m_output;
    int m_errors;
    bool m_isFinished = false;
};

} // namespace orvane
