/*
 * Starts a helper program as a child process that mounts a file system at a folder, and drives it
 * by signals. The constructor waits on a pipe for the child to print "mounted" and stores its pid
 * only then, so a positive m_pid is what the other methods take as a live mount. SIGUSR1 releases
 * the mount, and the destructor releases, detaches and ends the child, in that order.
 */
#include "HungFileSystem.h"

#include <QList>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>
#include <vector>

extern char** environ;

namespace orvane::test {

namespace {

// Reads from `fd` until `word` has come, the pipe closes, or `timeout` passes.
bool awaitWord(int fd, const QByteArray& word, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    QByteArray seen;
    // The word may arrive split over two reads, "mou" then "nted", so everything seen so far is
    // kept and searched.
    while (!seen.contains(word)) {
        // Recomputed each round, so the timeout bounds the whole wait and not each read.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd ready{fd, POLLIN, 0};
        if (left.count() <= 0 || poll(&ready, 1, int(left.count())) <= 0)
            return false;
        char buffer[64];
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0)
            return false;
        seen.append(buffer, got);
    }
    return true;
}

// Waits up to `timeout` for `pid` to end; reaps it.
bool awaitEnd(pid_t pid, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // With WNOHANG, 0 means still running; a pid or -1 (no such child) ends the wait.
    while (waitpid(pid, nullptr, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace

HungFileSystem::HungFileSystem(const QByteArray& mountPoint, Hang hang, bool hasHugeFiles)
    : m_mountPoint(mountPoint) {
    int output[2];
    if (pipe2(output, O_CLOEXEC) != 0)
        return;
    const QByteArray hangOption = hang == Hang::Everything ? "--hang=all" : "--hang=listing";
    const QByteArray releaseOption = "--release-after=" + QByteArray::number(qint64(ReleaseAfter.count()));
    const QByteArray exitOption = "--exit-after=" + QByteArray::number(qint64(ExitAfter.count()));
    QList<QByteArray> arguments{ORVANE_HUNG_FS, hangOption, releaseOption, exitOption};
    if (hasHugeFiles)
        arguments << "--huge";
    arguments << mountPoint;
    // These pointers lead into the byte arrays in `arguments`, which must stay alive and unchanged
    // until posix_spawn returns.
    std::vector<char*> argv;
    for (QByteArray& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    pid_t pid = -1;
    const bool started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's write end closed, a child that dies early ends the read at once instead of
    // using up the 20 seconds.
    close(output[1]);
    const bool mounted = started && awaitWord(output[0], "mounted", std::chrono::seconds(20));
    close(output[0]);
    if (!started)
        return;
    // m_pid stays -1 here, so isMounted() is false and the destructor does nothing.
    if (!mounted) {
        kill(pid, SIGKILL);
        awaitEnd(pid, std::chrono::seconds(10));
        return;
    }
    m_pid = pid;
    m_mountedAt = std::chrono::steady_clock::now();
}

HungFileSystem::~HungFileSystem() {
    if (m_pid <= 0)
        return;
    release();
    // Detached first: whatever still waits on the mount is failed when the daemon goes.
    umount2(m_mountPoint.constData(), MNT_DETACH);
    kill(m_pid, SIGTERM);
    if (!awaitEnd(m_pid, std::chrono::seconds(5))) {
        kill(m_pid, SIGKILL);
        awaitEnd(m_pid, std::chrono::seconds(5));
    }
}

void HungFileSystem::release() {
    // The flag makes a second call harmless, such as the destructor's after a test's own.
    if (m_pid > 0 && !m_isReleased)
        kill(m_pid, SIGUSR1);
    m_isReleased = true;
}

bool HungFileSystem::isStillHung() const {
    return isMounted() && !m_isReleased && std::chrono::steady_clock::now() - m_mountedAt < ReleaseAfter;
}

} // namespace orvane::test
