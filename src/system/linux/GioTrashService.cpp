#include <gio/gio.h>

#include "GioTrashService.h"

namespace orvane {

bool GioTrashService::moveToTrash(const QByteArray& path) {
    // Only an absolute path names the same object whatever the working folder is, and a NUL would
    // cut the path short and aim at another file.
    if (!path.startsWith('/') || path.contains('\0'))
        return false;
    GFile* file = g_file_new_for_path(path.constData());
    const bool moved = g_file_trash(file, nullptr, nullptr);
    g_object_unref(file);
    return moved;
}

} // namespace orvane
