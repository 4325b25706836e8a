/*
 * Answers from the mount-root attribute that statx reports for the path itself, without following
 * a final link.
 */
#include "MountRoot.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace orvane {

bool MountRoot::isMountRoot(const QByteArray& path) {
    if (path == "/")
        return true;
    struct statx status {};
    if (statx(AT_FDCWD, path.constData(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_TYPE, &status) != 0)
        return false;
    // A kernel that does not report the attribute leaves its mask bit clear, so unknown counts as
    // false.
    return (status.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) &&
           (status.stx_attributes & STATX_ATTR_MOUNT_ROOT);
}

} // namespace orvane
