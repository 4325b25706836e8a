/*
 * Runs a function in a forked child that gives up root first, and carries its bytes back through a
 * pipe. The parent reads until the child's end closes, then lets the exit status decide whether
 * those bytes count. The variant without threads wraps the body in a further function, so its
 * limit is set inside the child and the test process keeps its own.
 */
#include "Unprivileged.h"

#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <system_error>
#include <thread>

namespace orvane::test {

namespace {

constexpr uid_t Nobody = 65534;

bool isRoot() {
    return geteuid() == 0;
}

// A pipe may take only part of the data at once, so this goes on from where the last write ended.
bool writeAll(int fd, const char* data, qsizetype size) {
    while (size > 0) {
        const ssize_t written = write(fd, data, size_t(size));
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

} // namespace

uid_t Unprivileged::uid() {
    return isRoot() ? Nobody : geteuid();
}

bool Unprivileged::handOver(const QByteArray& path) {
    struct stat status {};
    if (isRoot() && chown(path.constData(), Nobody, Nobody) != 0)
        return false;
    // Without root nothing was changed above, so this holds only if the user already owned the
    // path.
    return lstat(path.constData(), &status) == 0 && status.st_uid == uid();
}

std::optional<QByteArray> Unprivileged::run(const std::function<QByteArray()>& body) {
    int fds[2];
    if (pipe(fds) != 0)
        return std::nullopt;
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return std::nullopt;
    }
    if (pid == 0) {
        close(fds[0]);
        // An ordinary user has nothing to drop.
        const bool dropped =
            !isRoot() || (setgroups(0, nullptr) == 0 && setresgid(Nobody, Nobody, Nobody) == 0 &&
                          setresuid(Nobody, Nobody, Nobody) == 0);
        // The groups go before the user id, because changing them needs the privilege that
        // setresuid() gives away. _exit() skips the exit handlers and stream buffers inherited
        // from the test.
        if (!dropped)
            _exit(2);
        const QByteArray result = body();
        _exit(writeAll(fds[1], result.constData(), result.size()) ? 0 : 3);
    }
    // While the parent held this end open, the read loop below would never see the end of the
    // data.
    close(fds[1]);
    QByteArray output;
    char buffer[4096];
    ssize_t got;
    while ((got = read(fds[0], buffer, sizeof buffer)) > 0)
        output.append(buffer, got);
    close(fds[0]);
    int status = 0;
    // Waiting comes after reading: a result larger than the pipe holds would otherwise leave both
    // processes waiting for each other.
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return output;
}

std::optional<QByteArray> Unprivileged::runWithoutThreads(const std::function<QByteArray()>& body) {
    return run([&] {
        // The user's tasks, this one included, are at the limit: no other can be started.
        const rlimit none{1, 1};
        // Set after run() has dropped root, since the kernel does not hold root to this limit.
        if (setrlimit(RLIMIT_NPROC, &none) != 0)
            return QByteArray("no limit");
        try {
            std::thread([] {}).join();
            return QByteArray("a thread started");
        } catch (const std::system_error&) {
        }
        return body();
    });
}

} // namespace orvane::test
