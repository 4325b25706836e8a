/*
 * Answers whether a path is in the trash by walking from the object up to the root. contains first
 * resolves the folders above the object, then compares each step with the home trash by device and
 * inode, and with the trash names a volume may use. Nothing is kept between calls, so each answer
 * reads the file system anew.
 */
#include "TrashFolders.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>

namespace orvane::TrashFolders {

namespace {

struct Identity {
    dev_t device;
    ino_t inode;
    bool operator==(const Identity&) const = default;
};

std::optional<Identity> identity(const QByteArray& path, bool followLink) {
    struct stat status {};
    if ((followLink ? stat(path.constData(), &status) : lstat(path.constData(), &status)) != 0)
        return std::nullopt;
    return Identity{status.st_dev, status.st_ino};
}

// Both take a path without a trailing slash.
QByteArray parentOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    // A slash at index 0, as in "/home", gives "/", and so does "/" itself, so repeated calls on
    // an absolute path settle at the root.
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

QByteArray nameOf(const QByteArray& path) {
    return path.mid(path.lastIndexOf('/') + 1);
}

std::optional<QByteArray> resolved(const QByteArray& path) {
    const std::unique_ptr<char, decltype(&std::free)> real(realpath(path.constData(), nullptr), &std::free);
    if (!real)
        return std::nullopt;
    return QByteArray(real.get());
}

// ".Trash" (shared by all users, one folder per uid inside) or ".Trash-<uid>".
bool isVolumeTrashName(const QByteArray& name) {
    if (name == ".Trash")
        return true;
    const QByteArray uid = name.startsWith(".Trash-") ? name.mid(7) : QByteArray();
    // The empty check is needed because all_of is true for an empty range: ".Trash-1000" passes,
    // ".Trash-" does not.
    return !uid.isEmpty() &&
           std::all_of(uid.cbegin(), uid.cend(), [](char c) { return c >= '0' && c <= '9'; });
}

// The root, or a folder on another file system than its parent: where a volume keeps its trash.
bool isTopFolder(const QByteArray& folder) {
    if (folder == "/")
        return true;
    const std::optional<Identity> own = identity(folder, false);
    const std::optional<Identity> parent = identity(parentOf(folder), false);
    return own && parent && own->device != parent->device;
}

} // namespace

bool contains(const QByteArray& homeTrash, const QByteArray& path) {
    if (!path.startsWith('/'))
        return false;
    QByteArray trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith('/'))
        trimmed.chop(1);
    const QByteArray name = nameOf(trimmed);
    // "." and ".." name folders, so resolving them follows no link the object could be.
    std::optional<QByteArray> object;
    if (trimmed == "/" || name == "." || name == "..") {
        object = resolved(trimmed);
    } else if (const std::optional<QByteArray> parent = resolved(parentOf(trimmed))) {
        // A root parent is replaced by nothing, so "/" and "a" give "/a" rather than "//a".
        object = (*parent == "/" ? QByteArray() : *parent) + '/' + name;
    }
    if (!object)
        return false;

    const std::optional<Identity> home = homeTrash.isEmpty() ? std::nullopt : identity(homeTrash, true);
    for (QByteArray current = *object;; current = parentOf(current)) {
        // Two empty optionals compare equal, so without testing home first an unreadable folder
        // would match a missing home trash.
        if (home && identity(current, false) == home)
            return true;
        if (current == "/")
            return false;
        if (isVolumeTrashName(nameOf(current)) && isTopFolder(parentOf(current)))
            return true;
    }
}

} // namespace orvane::TrashFolders
