#include "ForeignMounts.h"

#include "model/FilePath.h"

#include <QList>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace orvane {

namespace {

// The kernel writes space, tab, newline and backslash in a mount point as three octal digits.
QByteArray unescapeOctal(QByteArrayView field) {
    QByteArray text;
    text.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const auto isOctal = [&](qsizetype at) {
            return at < field.size() && field[at] >= '0' && field[at] <= '7';
        };
        if (field[i] == '\\' && isOctal(i + 1) && isOctal(i + 2) && isOctal(i + 3)) {
            text.append(
                char(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) | (field[i + 3] - '0')));
            i += 3;
            continue;
        }
        text.append(field[i]);
    }
    return text;
}

bool isStrictlyBelow(const QByteArray& path, const QByteArray& folder) {
    if (folder == "/")
        return path.size() > 1 && path.startsWith('/');
    return path.size() > folder.size() + 1 && path.startsWith(folder) && path[folder.size()] == '/';
}

bool isAtOrBelow(const QByteArray& path, const QByteArray& folder) {
    return path == folder || isStrictlyBelow(path, folder);
}

QByteArray canonicalPath(const QByteArray& path) {
    const std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.constData(), nullptr),
                                                               &std::free);
    return resolved ? QByteArray(resolved.get()) : QByteArray();
}

// The status of a folder on the root's own file system, from what the kernel has at hand.
bool readFolder(const QByteArray& path, struct statx& status) {
    return statx(AT_FDCWD, path.constData(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | AT_STATX_DONT_SYNC,
                 STATX_INO | STATX_TYPE, &status) == 0 &&
           S_ISDIR(status.stx_mode);
}

} // namespace

std::vector<ForeignMounts::Mount> ForeignMounts::parse(QByteArrayView mountInfo) {
    std::vector<Mount> mounts;
    for (const QByteArray& line : mountInfo.toByteArray().split('\n')) {
        // "36 35 98:0 /mnt1 /mnt/parent rw,noatime master:1 - ext3 /dev/root rw"
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 5)
            continue;
        const QList<QByteArray> numbers = fields[2].split(':');
        bool majorRead = false;
        bool minorRead = false;
        const uint major = numbers.value(0).toUInt(&majorRead);
        const uint minor = numbers.value(1).toUInt(&minorRead);
        const QByteArray mountPoint = unescapeOctal(fields[4]);
        if (numbers.size() != 2 || !majorRead || !minorRead || !mountPoint.startsWith('/'))
            continue;
        mounts.push_back({mountPoint, makedev(major, minor)});
    }
    return mounts;
}

std::vector<ForeignMounts::Mount> ForeignMounts::readTable() {
    const int fd = open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    QByteArray text;
    char buffer[16 * 1024];
    ssize_t got = 0;
    while ((got = read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, got);
    close(fd);
    return got < 0 ? std::vector<Mount>() : parse(text);
}

ForeignMounts ForeignMounts::below(const QByteArray& rootPath, const std::vector<Mount>& table) {
    ForeignMounts found;
    const QByteArray root = canonicalPath(rootPath);
    if (root.isEmpty())
        return found;
    // The root's own file system is the last one mounted at or above it: a later mount hides an
    // earlier one at the same place.
    quint64 rootDevice = 0;
    for (const Mount& mount : table) {
        if (isAtOrBelow(root, mount.mountPoint))
            rootDevice = mount.device;
    }
    std::vector<QByteArray> points;
    for (const Mount& mount : table) {
        if (mount.device != rootDevice && isStrictlyBelow(mount.mountPoint, root))
            points.push_back(mount.mountPoint);
    }
    // Sorted, a mount point comes right after any other that holds it.
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    struct statx rootStatus {};
    if (!readFolder(root, rootStatus))
        return found;
    QByteArray outermost;
    for (const QByteArray& point : points) {
        if (!outermost.isEmpty() && isStrictlyBelow(point, outermost))
            continue;
        outermost = point;
        // The folder holding the mount point is on the root's file system: asking it cannot hang on
        // the mount.
        struct statx parent {};
        if (!readFolder(FilePath::parentPath(point), parent) ||
            parent.stx_dev_major != rootStatus.stx_dev_major ||
            parent.stx_dev_minor != rootStatus.stx_dev_minor)
            continue;
        found.m_places.push_back({parent.stx_ino, FilePath::lastComponent(point)});
    }
    return found;
}

bool ForeignMounts::isMountPoint(quint64 directoryInode, const char* name, unsigned char type) const {
    // A file mounted over a file is looked at like any file.
    if (m_places.empty() || (type != DT_DIR && type != DT_UNKNOWN))
        return false;
    return std::any_of(m_places.begin(), m_places.end(), [&](const Place& place) {
        return place.directoryInode == directoryInode && place.name == name;
    });
}

} // namespace orvane
