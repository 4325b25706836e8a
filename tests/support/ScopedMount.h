#pragma once

#include <QByteArray>

namespace orvane::test {

// A mount that lasts as long as the object, also when a test fails half-way: a fresh tmpfs, or a bind
// mount of a folder. Mounting needs root, so tests check isMounted() and skip without it.
class ScopedMount final {
public:
    // A tmpfs at `target`; `options` as for mount -o (for example "size=16m").
    static ScopedMount tmpfs(const QByteArray& target, const QByteArray& options = "size=16m");
    // `source` mounted again at `target`.
    static ScopedMount bind(const QByteArray& source, const QByteArray& target);

    ScopedMount(ScopedMount&& other) noexcept;
    ScopedMount& operator=(ScopedMount&&) = delete;
    ScopedMount(const ScopedMount&) = delete;
    ScopedMount& operator=(const ScopedMount&) = delete;
    ~ScopedMount();

    bool isMounted() const { return !m_target.isEmpty(); }
    // The error number of a failed mount, 0 otherwise.
    int error() const { return m_error; }

private:
    ScopedMount(QByteArray target, int error) : m_target(std::move(target)), m_error(error) {}

    QByteArray m_target; // empty when nothing is mounted
    int m_error = 0;
};

} // namespace orvane::test
