#include <gio/gio.h>

#include "GioTrashService.h"

namespace orvane {

TrashService::Result GioTrashService::moveToTrash(const QByteArray& path) {
    // Only an absolute path names the same object whatever the working folder is, and a NUL would
    // cut the path short and aim at another file.
    if (!path.startsWith('/') || path.contains('\0'))
        return {false, QStringLiteral("Not an absolute path")};

    GFile* file = g_file_new_for_path(path.constData());
    GError* error = nullptr;
    Result result{bool(g_file_trash(file, nullptr, &error)), QString()};
    if (error) {
        result.error = QString::fromUtf8(error->message);
        g_error_free(error);
    }
    g_object_unref(file);
    return result;
}

} // namespace orvane
