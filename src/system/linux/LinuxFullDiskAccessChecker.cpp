/*
 * Decides read access by probing the configured paths, with an empty list counting as access
 * granted.
 */
#include "LinuxFullDiskAccessChecker.h"

#include <unistd.h>

namespace orvane {

LinuxFullDiskAccessChecker::LinuxFullDiskAccessChecker(QList<QByteArray> probePaths)
    : m_probePaths(std::move(probePaths)) {}

bool LinuxFullDiskAccessChecker::hasFullDiskAccess() const {
    if (m_probePaths.isEmpty())
        return true;
    return anyReadable(m_probePaths, [](const QByteArray& path) {
        // access() would stop at an embedded NUL and test a shorter path.
        return !path.contains('\0') && access(path.constData(), R_OK) == 0;
    });
}

void LinuxFullDiskAccessChecker::openSystemSettings() {}

} // namespace orvane
