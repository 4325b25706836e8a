#pragma once

#include <QByteArray>
#include <QList>

#include <functional>

namespace orvane {

// Whether the process can read the places a system keeps from applications without a privacy grant,
// and the way to the settings page where the user grants it. Main thread; nothing is cached.
class FullDiskAccessChecker {
public:
    using ReadableTest = std::function<bool(const QByteArray& path)>;

    virtual ~FullDiskAccessChecker() = default;
    // Asked afresh on every call, so a grant made while the program runs is seen at the next call.
    virtual bool hasFullDiskAccess() const = 0;
    // Opens the system's settings page for the grant; fails silently.
    virtual void openSystemSettings() = 0;

    // The probe: true at the first of `paths`, in order, that `isReadable` accepts (later paths are
    // not asked); false when none is readable, or the list is empty.
    static bool anyReadable(const QList<QByteArray>& paths, const ReadableTest& isReadable);
};

} // namespace orvane
