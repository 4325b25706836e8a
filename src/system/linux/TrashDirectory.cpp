/*
 * Picks and opens the trash folder for an object, then manages the .trashinfo records in it. The
 * constructor opens the home or the volume trash and leaves either two open descriptors or a text
 * in m_error, so error() has to be checked before anything else is used. After that, recordFor()
 * builds the text, addRecord() reserves a name and writes it, and the caller moves the object into
 * "files" under that name. holdsRecord() and removeRecord() let the caller confirm or undo the
 * step. Work inside the trash goes through the descriptors, not through paths resolved again.
 */
#include <gio/gio.h>
#include <gio/gunixmounts.h>

#include "TrashDirectory.h"

#include <QDateTime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace orvane {

namespace {

QString systemText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// "/home" and "/" both give "/", so climbing from parent to parent ends there.
QByteArray parentOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

// The folder `name` below `folderFd`, made private when missing; it must be a real folder (not a link),
// and with `isOwnOnly` one owned by this user. -1 when it is not.
int openFolder(int folderFd, const char* name, bool isOwnOnly) {
    // EEXIST says only that something bears the name; the open below decides whether it is a real
    // folder.
    if (mkdirat(folderFd, name, 0700) != 0 && errno != EEXIST)
        return -1;
    const int fd = openat(folderFd, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat status {};
    // The owner is read from the open descriptor, so the folder checked is the very one used
    // afterwards.
    if (fd >= 0 && isOwnOnly && (fstat(fd, &status) != 0 || status.st_uid != geteuid())) {
        close(fd);
        return -1;
    }
    return fd;
}

// A trash name for `name` that is taken `attempt` - 1 times already, as GIO makes them: "a.txt",
// "a.2.txt", "a.3.txt".
QByteArray uniqueName(const QByteArray& name, int attempt) {
    if (attempt == 1)
        return name;
    // The number goes before the first dot, so attempt 2 makes "a.2.tar.gz" of "a.tar.gz" and
    // ".2.bashrc" of ".bashrc"; a name without a dot gets it at the end.
    const qsizetype dot = name.indexOf('.');
    const QByteArray number = '.' + QByteArray::number(attempt);
    return dot < 0 ? name + number : name.left(dot) + number + name.mid(dot);
}

bool writeAll(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = write(fd, bytes.constData() + done, std::size_t(bytes.size() - done));
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

} // namespace

TrashDirectory::TrashDirectory(const QByteArray& path, quint64 device) {
    struct stat home {};
    if (stat(g_get_home_dir(), &home) == 0 && quint64(home.st_dev) == device)
        openHomeTrash();
    else
        openVolumeTrash(path, device);
}

TrashDirectory::~TrashDirectory() {
    // A descriptor is still -1 when the constructor stopped before opening it.
    if (m_filesFd >= 0)
        close(m_filesFd);
    if (m_infoFd >= 0)
        close(m_infoFd);
}

void TrashDirectory::openHomeTrash() {
    const std::unique_ptr<gchar, decltype(&g_free)> trash(
        g_build_filename(g_get_user_data_dir(), "Trash", nullptr), &g_free);
    const int fd = g_mkdir_with_parents(trash.get(), 0700) == 0
                       ? open(trash.get(), O_PATH | O_DIRECTORY | O_CLOEXEC)
                       : -1;
    if (fd < 0) {
        m_error = QStringLiteral("Unable to create trash directory: ") + systemText(errno);
        return;
    }
    // "files" and "info" get descriptors of their own, so the one for the trash folder is needed
    // only during this call.
    openContents(fd);
    close(fd);
}

void TrashDirectory::openVolumeTrash(const QByteArray& path, quint64 device) {
    // The top folder: the highest folder above the object on its device.
    QByteArray top = parentOf(path);
    // For "/mnt/usb/a/b.txt" with a volume mounted at "/mnt/usb", top starts as "/mnt/usb/a" and
    // moves up to "/mnt/usb"; "/mnt" is on another device, which ends the climb.
    for (QByteArray above = parentOf(top); top != "/"; top = above, above = parentOf(top)) {
        struct stat status {};
        if (lstat(above.constData(), &status) != 0 || quint64(status.st_dev) != device)
            break;
    }
    // The result is null when no mount sits exactly at the top folder, and the object is then
    // refused just as on a system mount.
    GUnixMountEntry* mount = g_unix_mount_at(top.constData(), nullptr);
    const bool isTrashable = mount && !g_unix_mount_is_system_internal(mount);
    if (mount)
        g_unix_mount_free(mount);
    if (!isTrashable) {
        m_error = QStringLiteral("Trashing on system internal mounts is not supported");
        return;
    }
    const int topFd = open(top.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    struct stat status {};
    // The path is resolved anew by open(), so the device is compared once more on what was really
    // opened.
    if (topFd < 0 || fstat(topFd, &status) != 0 || quint64(status.st_dev) != device) {
        if (topFd >= 0)
            close(topFd);
        m_error = QStringLiteral("Unable to find toplevel directory to trash it");
        return;
    }
    m_topFolder = top;
    const QByteArray uid = QByteArray::number(geteuid());
    // The shared ".Trash" counts only as a sticky folder that is no link; each user has a folder there.
    int trashFd = -1;
    struct stat shared {};
    if (fstatat(topFd, ".Trash", &shared, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(shared.st_mode) &&
        (shared.st_mode & S_ISVTX)) {
        const int sharedFd = openat(topFd, ".Trash", O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sharedFd >= 0) {
            trashFd = openFolder(sharedFd, uid.constData(), true);
            close(sharedFd);
        }
    }
    // Also reached when the shared folder exists but the user's own folder in it could not be
    // made, opened or confirmed as theirs.
    if (trashFd < 0)
        trashFd = openFolder(topFd, (".Trash-" + uid).constData(), true);
    close(topFd);
    if (trashFd < 0) {
        m_error = QStringLiteral("Unable to find or create trash directory");
        return;
    }
    openContents(trashFd);
    close(trashFd);
}

void TrashDirectory::openContents(int trashFd) {
    m_filesFd = openFolder(trashFd, "files", false);
    m_infoFd = openFolder(trashFd, "info", false);
    if (m_filesFd < 0 || m_infoFd < 0)
        m_error = QStringLiteral("Unable to find or create trash directory: ") + systemText(errno);
}

// With the top folder "/mnt/usb", the path "/mnt/usb/a/b.txt" is recorded as "a/b.txt": eight
// characters and the slash are dropped. For "/" the slash is the top folder itself, so one
// character goes. Percent-encoding keeps a line break in a name from splitting the record's lines.
QByteArray TrashDirectory::recordFor(const QByteArray& path) const {
    const QByteArray original =
        m_topFolder.isEmpty() ? path : path.mid(m_topFolder.size() + (m_topFolder == "/" ? 0 : 1));
    return "[Trash Info]\nPath=" + original.toPercentEncoding("/") + "\nDeletionDate=" +
           QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")).toLatin1() + '\n';
}

QByteArray TrashDirectory::addRecord(const QByteArray& name, const QByteArray& record, QString& error) const {
    for (int attempt = 1;; ++attempt) {
        const QByteArray trashName = uniqueName(name, attempt);
        const QByteArray infoName = trashName + ".trashinfo";
        // O_EXCL makes creating the record the reservation of the name: of two processes trying
        // the same one, a single one succeeds and the other goes on to the next number.
        const int fd = openat(m_infoFd, infoName.constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0) {
            error = QStringLiteral("The trash could not record it: ") + systemText(errno);
            return {};
        }
        // A file in "files" without its record is somebody's too: it is never overwritten.
        struct stat status {};
        // Any answer but ENOENT counts as taken. The reservation is dropped before the next number
        // is tried, so no record stays behind without an object.
        if (fstatat(m_filesFd, trashName.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT) {
            close(fd);
            removeRecord(trashName);
            continue;
        }
        // On the disk before anything moves: a full disk fails here, not in a record left empty.
        const bool isWritten = writeAll(fd, record) && fsync(fd) == 0;
        // Saved before close(), which may set errno itself.
        const int writeError = errno;
        if (close(fd) == 0 && isWritten)
            return trashName;
        removeRecord(trashName);
        error =
            QStringLiteral("The trash could not record it: ") + systemText(isWritten ? errno : writeError);
        return {};
    }
}

bool TrashDirectory::holdsRecord(const QByteArray& trashName, const QByteArray& record) const {
    const int fd =
        openat(m_infoFd, (trashName + ".trashinfo").constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    // One byte more than the record, so that a longer file shows: for 80 bytes expected, up to 81
    // are read, and 81 can't compare equal. A shorter file or a failed read leaves fewer bytes and
    // is unequal too.
    QByteArray held(record.size() + 1, '\0');
    qsizetype got = 0;
    while (got < held.size()) {
        const ssize_t step = read(fd, held.data() + got, std::size_t(held.size() - got));
        if (step <= 0)
            break;
        got += step;
    }
    close(fd);
    return held.left(got) == record;
}

void TrashDirectory::removeRecord(const QByteArray& trashName) const {
    unlinkat(m_infoFd, (trashName + ".trashinfo").constData(), 0);
}

} // namespace orvane
