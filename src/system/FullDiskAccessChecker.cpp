/*
 * Runs a caller's readability test over paths until one passes.
 */
#include "FullDiskAccessChecker.h"

#include <algorithm>

namespace orvane {

bool FullDiskAccessChecker::anyReadable(const QList<QByteArray>& paths, const ReadableTest& isReadable) {
    return std::any_of(paths.cbegin(), paths.cend(), isReadable);
}

} // namespace orvane
