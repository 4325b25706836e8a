#include <gio/gio.h>

#include "GioTrashService.h"

#include "TrashDirectory.h"
#include "TrashFolders.h"
#include "VerifiedItem.h"

#include <stdio.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace orvane {

namespace {

// Moves without replacing what already bears the new name, where the file system can say so.
int moveWithoutReplacing(int fromFd, const QByteArray& from, int toFd, const QByteArray& to) {
    const int result = renameat2(fromFd, from.constData(), toFd, to.constData(), RENAME_NOREPLACE);
    if (result == 0 || errno != EINVAL)
        return result;
    return renameat(fromFd, from.constData(), toFd, to.constData());
}

} // namespace

TrashService::Result GioTrashService::moveToTrash(const Item& item) {
    const QByteArray path = item.path();
    // GIO reads the data folder once per process, as this does.
    const std::unique_ptr<gchar, decltype(&g_free)> homeTrash(
        g_build_filename(g_get_user_data_dir(), "Trash", nullptr), &g_free);
    if (TrashFolders::contains(QByteArray(homeTrash.get()), path))
        return {false, QStringLiteral("Already in the trash")};
    const VerifiedItem object(item);
    if (!object.error().isEmpty())
        return {false, object.error()};
    const TrashDirectory trash(path, item.identity.device);
    if (!trash.error().isEmpty())
        return {false, trash.error()};
    const QByteArray record = trash.recordFor(path);
    QString error;
    const QByteArray trashName = trash.addRecord(object.name(), record, error);
    if (trashName.isEmpty())
        return {false, error};
    // The folder is the one verified, so only an object put in its place since the check can move
    // instead; that one is found out below and put back.
    if (moveWithoutReplacing(object.folderFd(), object.name(), trash.filesFd(), trashName) != 0) {
        const int moveError = errno;
        trash.removeRecord(trashName);
        return {false, moveError == EXDEV
                           ? QStringLiteral("Unable to trash file across filesystem boundaries")
                           : QStringLiteral("Unable to trash file: ") +
                                 QString::fromLocal8Bit(std::strerror(moveError))};
    }
    const bool isObject = object.isAt(trash.filesFd(), trashName);
    if (isObject && trash.holdsRecord(trashName, record))
        return {true, {}};
    const QString reason =
        isObject ? QStringLiteral("The trash could not record it") : VerifiedItem::changedText();
    // Put back, unless something has taken its place meanwhile: then it keeps its record, whatever
    // that holds, rather than lie in the trash without one.
    if (moveWithoutReplacing(trash.filesFd(), trashName, object.folderFd(), object.name()) != 0)
        return {false, reason + QStringLiteral(", and could not be put back: it lies in the trash")};
    trash.removeRecord(trashName);
    return {false, reason};
}

} // namespace orvane
