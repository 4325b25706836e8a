/*
 * Builds fixture files and reads trees back through direct POSIX calls. makeFiles writes each file
 * through fill; regularFileBytes and snapshot both list folders with sortedNames, the first with a
 * queue of paths, the second by recursion, taking file contents from readFile. No state is kept
 * between calls. Failure shows in the result: false, nothing, or for snapshot a word within the
 * text.
 */
#include "Fixtures.h"

#include <QList>

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <set>

namespace orvane::test::Fixtures {

namespace {

// With O_NOFOLLOW the open fails if the path's last component is a symbolic link, so a link is not
// read as a folder.
constexpr int FolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// The names in the open folder `fd` without "." and "..", in byte order; the descriptor stays open.
std::optional<QList<QByteArray>> sortedNames(int fd) {
    // closedir also closes the descriptor given to fdopendir, so a duplicate is handed over and
    // the caller can still use `fd` for fstatat. Both share one read position: a second listing
    // from the same `fd` would start at the end.
    const int listFd = dup(fd);
    DIR* dir = listFd >= 0 ? fdopendir(listFd) : nullptr;
    if (!dir) {
        // A failed fdopendir does not take over the descriptor.
        if (listFd >= 0)
            close(listFd);
        return std::nullopt;
    }
    QList<QByteArray> names;
    while (const dirent* entry = readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

bool makeFiles(const QByteArray& folder, qint64 count, const std::function<qint64(qint64)>& sizeOf,
               const QByteArray& prefix) {
    const int folderFd = open(folder.constData(), FolderFlags);
    if (folderFd < 0)
        return false;
    bool made = true;
    for (qint64 i = 0; i < count && made; ++i) {
        const QByteArray name = prefix + QByteArray::number(i);
        const int fd = openat(folderFd, name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) {
            made = false;
            break;
        }
        const qint64 size = sizeOf(i);
        // A failed fill ends the loop through `made`, after this file is closed; files already
        // created stay.
        made = fill(fd, size);
        close(fd);
    }
    close(folderFd);
    return made;
}

bool fill(int fd, qint64 size) {
    static const char zeros[65536] = {};
    // A short write only lowers `left`: 100000 bytes go out as 65536 and then 34464 if nothing is
    // cut short. A size of zero writes nothing and succeeds.
    for (qint64 left = size; left > 0;) {
        const ssize_t written = write(fd, zeros, std::size_t(std::min<qint64>(left, sizeof zeros)));
        if (written <= 0)
            return false;
        left -= written;
    }
    return true;
}

std::optional<quint64> regularFileBytes(const QByteArray& root) {
    struct stat rootStatus {};
    if (lstat(root.constData(), &rootStatus) != 0 || !S_ISDIR(rootStatus.st_mode))
        return std::nullopt;
    quint64 total = 0;
    std::set<ino_t> counted; // files with several links already counted
    // Folders still to read, by path: the trees measured here are shallow enough for plain paths.
    QList<QByteArray> pending{root};
    while (!pending.isEmpty()) {
        const QByteArray folder = pending.takeLast();
        const int fd = open(folder.constData(), FolderFlags);
        if (fd < 0)
            return std::nullopt;
        const std::optional<QList<QByteArray>> names = sortedNames(fd);
        if (!names) {
            close(fd);
            return std::nullopt;
        }
        for (const QByteArray& name : *names) {
            struct stat status {};
            // An entry that vanished after the listing is skipped, whereas an unreadable folder
            // gives up the whole total.
            if (fstatat(fd, name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            // st_blocks counts units of 512 bytes: a 10-byte file occupying 8 blocks adds 10, not
            // 4096, and a fully sparse one adds 0. For a file with several links, insert reports
            // false from the second name on.
            if (S_ISREG(status.st_mode) && (status.st_nlink < 2 || counted.insert(status.st_ino).second))
                total += std::min(quint64(status.st_size), quint64(status.st_blocks) * 512);
            else if (S_ISDIR(status.st_mode) && status.st_dev == rootStatus.st_dev)
                pending.append(folder + '/' + name);
        }
        close(fd);
    }
    return total;
}

std::optional<QByteArray> readFile(const QByteArray& path) {
    const int fd = open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    QByteArray content;
    char buffer[65536];
    ssize_t length = 0;
    while ((length = read(fd, buffer, sizeof buffer)) > 0)
        content.append(buffer, length);
    close(fd);
    // Zero means the end was reached, so an empty file gives empty content, not nothing.
    if (length < 0)
        return std::nullopt;
    return content;
}

bool writeFile(const QByteArray& path, const QByteArray& content) {
    const int fd = open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written = write(fd, content.constData(), std::size_t(content.size())) == content.size();
    // close comes first in the condition so that it runs even after a failed write.
    return close(fd) == 0 && written;
}

bool isOnTmpfs(const QByteArray& path) {
    struct statfs fs {};
    return statfs(path.constData(), &fs) == 0 && fs.f_type == TMPFS_MAGIC;
}

QByteArray snapshot(const QByteArray& path) {
    struct stat status {};
    if (lstat(path.constData(), &status) != 0)
        return "missing";
    const QByteArray mode = QByteArray::number(status.st_mode & 07777, 8);
    if (S_ISLNK(status.st_mode)) {
        char target[4096];
        // readlink adds no terminator, so the length bounds the text; a failure's -1 becomes an
        // empty target.
        const ssize_t length = readlink(path.constData(), target, sizeof target);
        return "link " + mode + ' ' + QByteArray(target, std::max<ssize_t>(length, 0));
    }
    if (!S_ISDIR(status.st_mode))
        return "file " + mode + ' ' + readFile(path).value_or("<unreadable>");
    const int fd = open(path.constData(), FolderFlags);
    const std::optional<QList<QByteArray>> names = fd >= 0 ? sortedNames(fd) : std::nullopt;
    if (fd >= 0)
        close(fd);
    if (!names)
        return "folder " + mode + " <unreadable>";
    // A folder of mode 755 holding only `a`, mode 644 with content "hi", gives "folder 755 {a:
    // file 644 hi; }".
    QByteArray text = "folder " + mode + " {";
    for (const QByteArray& name : *names)
        text += name + ": " + snapshot(path + '/' + name) + "; ";
    return text + '}';
}

} // namespace orvane::test::Fixtures
