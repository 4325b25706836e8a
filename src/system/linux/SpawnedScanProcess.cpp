#include "SpawnedScanProcess.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace orvane {

namespace {

// pkexec's own exit codes; the helper never uses them.
constexpr int Dismissed = 126;
constexpr int NotAuthorized = 127;
// Enough of pkexec's error text to tell its refusals apart.
constexpr qsizetype ErrorTextLimit = 4096;

} // namespace

SpawnedScanProcess::SpawnedScanProcess(pid_t process, int output, int errors)
    : m_process(process), m_output(output), m_errors(errors) {}

SpawnedScanProcess::~SpawnedScanProcess() {
    closeStreams();
    // A helper that is still running (the window gave up waiting for its authentication) cannot be
    // signalled: it runs as root. It ends at its next write; reaped here if it already has.
    if (!m_isFinished)
        waitpid(m_process, nullptr, WNOHANG);
}

PrivilegedScanProcess::Ending SpawnedScanProcess::finish() {
    if (m_output >= 0)
        close(m_output);
    m_output = -1;
    // The error text ends when the process does.
    QByteArray errors;
    char buffer[512];
    while (m_errors >= 0) {
        const ssize_t count = read(m_errors, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        if (errors.size() < ErrorTextLimit)
            errors.append(buffer, count);
    }
    closeStreams();
    int status = 0;
    pid_t ended = -1;
    do {
        ended = waitpid(m_process, &status, 0);
    } while (ended < 0 && errno == EINTR);
    m_isFinished = true;
    if (ended < 0 || !WIFEXITED(status))
        return {{}, -1};
    const int exitCode = WEXITSTATUS(status);
    return {refusalOf(exitCode, errors), exitCode};
}

QString SpawnedScanProcess::refusalOf(int exitCode, const QByteArray& errors) {
    if (exitCode == Dismissed)
        return QStringLiteral("Authentication was cancelled");
    if (exitCode != NotAuthorized)
        return {};
    if (errors.contains("No authentication agent"))
        return QStringLiteral("No authentication agent is running to ask for the password");
    if (errors.contains("Not authorized"))
        return QStringLiteral("Not allowed to scan as administrator");
    return QStringLiteral("The polkit service is not running");
}

void SpawnedScanProcess::closeStreams() {
    for (int* fd : {&m_output, &m_errors}) {
        if (*fd >= 0)
            close(*fd);
        *fd = -1;
    }
}

} // namespace orvane
