#pragma once

#include <QByteArray>

#include <sys/types.h>

#include <functional>
#include <optional>

namespace orvane::test {

// Runs part of a test as a user whom file permissions bind: "nobody" (uid/gid 65534) when the test
// runs as root, else the user as it is.
class Unprivileged final {
public:
    // The user the body runs as.
    static uid_t uid();
    // Makes `path` the body's own, so that the body may lock or remove it: true when it is.
    static bool handOver(const QByteArray& path);
    // The bytes the body returned, or nothing when the child could not drop privileges or crashed. The
    // body runs in a forked child, so keep it to plain work on the calling thread: no other thread
    // exists there. A fixture closed to the body must close out its owner too (mode 0 rather than
    // 0700), since the body may be that owner.
    static std::optional<QByteArray> run(const std::function<QByteArray()>& body);
    // Runs the body as run() does, with the user's tasks at their limit so that no thread can start.
    // The body's bytes, or why it did not run: "no limit" or "a thread started".
    static std::optional<QByteArray> runWithoutThreads(const std::function<QByteArray()>& body);
};

} // namespace orvane::test
