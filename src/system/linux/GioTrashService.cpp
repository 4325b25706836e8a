#include <gio/gio.h>

#include "GioTrashService.h"

#include "TrashFolders.h"

#include <memory>

namespace orvane {

TrashService::Result GioTrashService::moveToTrash(const QByteArray& path) {
    // Only an absolute path names the same object whatever the working folder is, and a NUL would
    // cut the path short and aim at another file.
    if (!path.startsWith('/') || path.contains('\0'))
        return {false, QStringLiteral("Not an absolute path")};
    // GIO reads the data folder once per process, as this does.
    const std::unique_ptr<gchar, decltype(&g_free)> homeTrash(
        g_build_filename(g_get_user_data_dir(), "Trash", nullptr), &g_free);
    if (TrashFolders::contains(QByteArray(homeTrash.get()), path))
        return {false, QStringLiteral("Already in the trash")};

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
