#pragma once

#include <QByteArray>

#include <functional>
#include <optional>

namespace orvane::test {

// Runs part of a test as the unprivileged user "nobody" (uid/gid 65534), since tests run as root in
// CI and root reads everything. The body runs in a forked child; what it returns is carried back.
// Keep the body to plain work on the calling thread: other threads do not exist in the child.
class Unprivileged final {
public:
    static constexpr unsigned Uid = 65534;

    // The bytes the body returned, or nothing when the child could not drop privileges or crashed.
    static std::optional<QByteArray> run(const std::function<QByteArray()>& body);
};

} // namespace orvane::test
