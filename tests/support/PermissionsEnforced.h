#pragma once

namespace orvane::test {

// While it lives, file permissions hold for the calling thread even when it runs as root: the
// capabilities that override them are taken out of its effective set (they stay permitted, and come
// back when the object goes). Threads started meanwhile keep the reduced set, so a scan started in
// its lifetime meets unreadable folders as an ordinary user does. Does nothing without those
// capabilities, where permissions hold anyway. Unlike Unprivileged, the test stays in its process.
class PermissionsEnforced final {
public:
    PermissionsEnforced();
    ~PermissionsEnforced();
    PermissionsEnforced(const PermissionsEnforced&) = delete;
    PermissionsEnforced& operator=(const PermissionsEnforced&) = delete;

private:
    // The effective sets (two words of capability bits) before, to restore.
    unsigned m_effective[2] = {};
    bool m_isReduced = false;
};

} // namespace orvane::test
