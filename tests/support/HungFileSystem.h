#pragma once

#include <QByteArray>

#include <sys/types.h>

#include <chrono>

namespace orvane::test {

// A mount that does not answer, for the life of the object: orvane-hung-fs (tests/support/hung-fs.c)
// mounted at a folder, holding back getattr, statfs and readdir until released. The object releases,
// unmounts and ends it, also when a test fails half-way; a test process that dies leaves it to release
// itself after ReleaseAfter and to go after ExitAfter. Mounting needs root (or access to /dev/fuse):
// tests check isMounted() and skip without it.
class HungFileSystem final {
public:
    enum class Hang {
        Everything, // every look at the mount waits, stat of the mount point included
        Listing,    // the mount point can be named, opened and measured (statfs); listing it and looking
                    // inside waits
    };
    static constexpr std::chrono::seconds ReleaseAfter{60};
    static constexpr std::chrono::seconds ExitAfter{180};

    // `mountPoint` must be an empty folder. With `hasHugeFiles`, the root also holds huge1 to huge3,
    // each 2^63 - 1 bytes long.
    explicit HungFileSystem(const QByteArray& mountPoint, Hang hang = Hang::Everything,
                            bool hasHugeFiles = false);
    ~HungFileSystem();
    HungFileSystem(const HungFileSystem&) = delete;
    HungFileSystem& operator=(const HungFileSystem&) = delete;

    bool isMounted() const { return m_pid > 0; }
    // Every request waiting and every later one is answered.
    void release();
    // Not released yet, neither by release() nor by its own timer: what a test saw meanwhile happened
    // beside a mount that did not answer.
    bool isStillHung() const;

private:
    QByteArray m_mountPoint;
    pid_t m_pid = -1;
    bool m_isReleased = false;
    std::chrono::steady_clock::time_point m_mountedAt;
};

} // namespace orvane::test
