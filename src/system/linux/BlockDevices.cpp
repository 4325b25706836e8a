/*
 * Answers questions about block devices from the links and small attribute files of udev and
 * sysfs. Both look-ups go through canonicalPath, so a device is known by its resolved path
 * whichever link led to it. Whatever cannot be read becomes an empty value, a shorter map or
 * nullopt.
 */
#include "BlockDevices.h"

#include "model/FilePath.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <memory>

namespace orvane::BlockDevices {

namespace {

// udev writes every byte outside a safe set as "\xNN".
QByteArray unescapeUdev(const QByteArray& name) {
    QByteArray bytes;
    bytes.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        // An escape needs three more bytes after the backslash; an incomplete one is copied as it
        // stands. "My\x20Disk" becomes "My Disk". The uchar casts matter because isxdigit is
        // undefined for negative values.
        if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' && isxdigit(uchar(name[i + 2])) &&
            isxdigit(uchar(name[i + 3]))) {
            bytes.append(char(name.mid(i + 2, 2).toInt(nullptr, 16)));
            // With the loop's own increment this passes all four characters of the escape.
            i += 3;
            continue;
        }
        bytes.append(name[i]);
    }
    return bytes;
}

bool exists(const QByteArray& path) {
    struct stat st {};
    return lstat(path.constData(), &st) == 0;
}

// The first bytes of a small file such as a sysfs attribute; empty when it cannot be read.
QByteArray readSmallFile(const QByteArray& path) {
    const int fd = open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    char buffer[64];
    const ssize_t length = read(fd, buffer, sizeof buffer);
    close(fd);
    return length > 0 ? QByteArray(buffer, length) : QByteArray();
}

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

} // namespace

QByteArray canonicalPath(const QByteArray& path) {
    // Mount tables name devices like "tmpfs" too: those must not resolve against the working folder.
    if (!path.startsWith('/'))
        return {};
    // Given a null buffer, realpath allocates the result with malloc, so it must be released with
    // free.
    std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.constData(), nullptr), &std::free);
    return resolved ? QByteArray(resolved.get()) : QByteArray();
}

QHash<QByteArray, QByteArray> labelsByDevice(const QByteArray& byLabelFolder) {
    QHash<QByteArray, QByteArray> labels;
    const std::unique_ptr<DIR, DirCloser> dir(opendir(byLabelFolder.constData()));
    if (!dir)
        return labels;
    while (const dirent* entry = readdir(dir.get())) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        const QByteArray device = canonicalPath(FilePath::join(byLabelFolder, name));
        // A link whose target is gone resolves to nothing and is left out. If two labels lead to
        // one device, the one read last wins.
        if (!device.isEmpty())
            labels.insert(device, unescapeUdev(name));
    }
    return labels;
}

std::optional<bool> isRemovable(quint32 major, quint32 minor, const QByteArray& sysfsRoot) {
    QByteArray device = canonicalPath(sysfsRoot + "/dev/block/" + QByteArray::number(major) + ':' +
                                      QByteArray::number(minor));
    if (device.isEmpty())
        return std::nullopt;
    // Only a partition's folder has this entry, while the removable flag sits in the whole disk's
    // folder, its parent: a path ending in sda/sda1 is cut to sda.
    if (exists(device + "/partition"))
        device = FilePath::parentPath(device);
    // The attribute ends with a newline, so "1\n" must be trimmed before it can equal "1".
    const QByteArray value = readSmallFile(device + "/removable").trimmed();
    if (value == "1")
        return true;
    if (value == "0")
        return false;
    return std::nullopt;
}

} // namespace orvane::BlockDevices
