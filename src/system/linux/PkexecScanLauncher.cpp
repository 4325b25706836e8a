/*
 * Starts the scan helper with raised rights by spawning pkexec with the helper's path and the
 * folder as arguments. launch() checks that both programs can be executed, ties the child's output
 * and error text to two pipes and spawns it. The read ends pass to a SpawnedScanProcess, which
 * closes them and reaps the child; when a launch fails, they are closed here.
 */
#include "PkexecScanLauncher.h"

#include "SpawnedScanProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace orvane {

PkexecScanLauncher::PkexecScanLauncher() : PkexecScanLauncher("/usr/bin/pkexec", installedHelper()) {}

PkexecScanLauncher::PkexecScanLauncher(QByteArray pkexec, QByteArray helper)
    : m_pkexec(std::move(pkexec)), m_helper(std::move(helper)) {}

// For an executable at "/usr/bin/app" the helper's relative path is appended to "/usr/bin/".
// realpath() fails when nothing is there, so a missing helper gives an empty path, which launch()
// reports as not installed.
QByteArray PkexecScanLauncher::installedHelper() {
    char executable[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", executable, sizeof executable - 1);
    if (length <= 0)
        return {};
    const QByteArray path(executable, length);
    const QByteArray candidate = path.left(path.lastIndexOf('/') + 1) + ORVANE_HELPER_FROM_BINARY;
    char resolved[PATH_MAX];
    return realpath(candidate.constData(), resolved) ? QByteArray(resolved) : QByteArray();
}

PrivilegedScanLauncher::Launch PkexecScanLauncher::launch(const QByteArray& folder) {
    if (access(m_pkexec.constData(), X_OK) != 0)
        return {nullptr, QStringLiteral("Needs pkexec, which is not installed")};
    if (m_helper.isEmpty() || access(m_helper.constData(), X_OK) != 0)
        return {nullptr, QStringLiteral("Orvane's scan helper is not installed")};
    int output[2];
    int errors[2];
    if (pipe2(output, O_CLOEXEC) != 0)
        return {nullptr, QStringLiteral("Could not start the scan helper")};
    if (pipe2(errors, O_CLOEXEC) != 0) {
        close(output[0]);
        close(output[1]);
        return {nullptr, QStringLiteral("Could not start the scan helper")};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // The copies made by dup2 lack the close-on-exec flag, so they survive into pkexec. Both must
    // be made before the descriptors above them are closed, which takes the originals away.
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);
    // Nothing else of this process reaches a process that runs as root.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    const char* arguments[] = {m_pkexec.constData(), "--disable-internal-agent", m_helper.constData(),
                               folder.constData(), nullptr};
    char* environment[] = {nullptr};
    pid_t process = -1;
    const int failed = posix_spawn(&process, m_pkexec.constData(), &actions, nullptr,
                                   const_cast<char* const*>(arguments), environment);
    posix_spawn_file_actions_destroy(&actions);
    // While this process held a write end, reading the pipe would never reach its end, even after
    // the child has gone.
    close(output[1]);
    close(errors[1]);
    if (failed != 0) {
        close(output[0]);
        close(errors[0]);
        return {nullptr, QStringLiteral("Could not start pkexec")};
    }
    return {std::make_unique<SpawnedScanProcess>(process, output[0], errors[0]), {}};
}

} // namespace orvane
