#include "ScopedMount.h"

#include <sys/mount.h>

#include <cerrno>
#include <utility>

namespace orvane::test {

ScopedMount ScopedMount::tmpfs(const QByteArray& target, const QByteArray& options) {
    if (mount("orvane-test", target.constData(), "tmpfs", 0, options.constData()) != 0)
        return {{}, errno};
    return {target, 0};
}

ScopedMount ScopedMount::bind(const QByteArray& source, const QByteArray& target) {
    if (mount(source.constData(), target.constData(), nullptr, MS_BIND, nullptr) != 0)
        return {{}, errno};
    return {target, 0};
}

ScopedMount::ScopedMount(ScopedMount&& other) noexcept
    : m_target(std::exchange(other.m_target, {})), m_error(other.m_error) {}

ScopedMount::~ScopedMount() {
    // Detached: a walk that still holds a descriptor inside must not keep the mount in place.
    if (isMounted())
        umount2(m_target.constData(), MNT_DETACH);
}

} // namespace orvane::test
