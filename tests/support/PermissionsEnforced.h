#pragma once

namespace orvane::test {

// While it lives, file permissions hold for the calling thread and the threads it starts even as root,
// so that a scan meets unreadable folders as an ordinary user does, in the test's own process.
class PermissionsEnforced final {
public:
    // Takes the capabilities that override permissions out of the effective set (they stay
    // permitted and come back with the destructor); without them it does nothing.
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
