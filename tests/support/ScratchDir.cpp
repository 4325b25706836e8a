#include "ScratchDir.h"

#include "Fixtures.h"

#include <QDir>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace orvane::test {

namespace {

// Removes every entry of the open directory `fd` that is not a directory; returns the name of the
// first subdirectory found (empty when none is left).
QByteArray clearFilesAndFindSubdir(int fd, bool* ok) {
    const int listFd = dup(fd);
    DIR* dir = listFd >= 0 ? fdopendir(listFd) : nullptr;
    if (!dir) {
        if (listFd >= 0)
            close(listFd);
        *ok = false;
        return {};
    }
    QByteArray subdir;
    while (const dirent* entry = readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        struct stat st {};
        if (fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            if (subdir.isEmpty())
                subdir = name;
        } else if (unlinkat(fd, entry->d_name, 0) != 0) {
            *ok = false;
        }
    }
    closedir(dir);
    return subdir;
}

// mkdir -p on raw bytes (QDir would mangle names that are not UTF-8).
bool makePath(const QByteArray& path) {
    for (qsizetype slash = path.indexOf('/', 1); slash != -1; slash = path.indexOf('/', slash + 1)) {
        if (mkdir(path.left(slash).constData(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    return mkdir(path.constData(), 0755) == 0 || errno == EEXIST;
}

// The folder for scratch directories on disk; empty when there is none.
QByteArray diskFolder() {
    for (const QByteArray& candidate : {QByteArray(ORVANE_DISK_SCRATCH), QByteArray("/var/tmp")}) {
        if (makePath(candidate) && access(candidate.constData(), W_OK | X_OK) == 0 &&
            !Fixtures::isOnTmpfs(candidate))
            return candidate;
    }
    return {};
}

} // namespace

ScratchDir::ScratchDir(Place place) {
    QByteArray parent = QFile::encodeName(QDir::tempPath());
    if (place == Place::Disk) {
        parent = diskFolder();
        if (parent.isEmpty())
            return;
    }
    QByteArray pattern = parent + "/orvane-test-XXXXXX";
    if (mkdtemp(pattern.data())) {
        // Open to everyone so that parts of a test can run as an unprivileged user.
        chmod(pattern.constData(), 0755);
        m_path = pattern;
    }
}

ScratchDir::~ScratchDir() {
    if (isValid())
        removeTree(m_path);
}

QByteArray ScratchDir::filePath(const QByteArray& relative) const {
    return m_path + '/' + relative;
}

bool ScratchDir::makeDir(const QByteArray& relative) const {
    return makePath(filePath(relative));
}

bool ScratchDir::makeFile(const QByteArray& relative, qint64 size) const {
    const QByteArray full = filePath(relative);
    const int slash = full.lastIndexOf('/');
    if (!makePath(full.left(slash)))
        return false;
    const int fd = open(full.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool sized = Fixtures::fill(fd, size);
    close(fd);
    return sized;
}

bool ScratchDir::removeTree(const QByteArray& path) {
    struct stat rootStat {};
    if (lstat(path.constData(), &rootStat) != 0)
        return true;
    if (!S_ISDIR(rootStat.st_mode))
        return unlink(path.constData()) == 0;

    bool ok = true;
    // Descend one directory at a time, keeping only the names on the way down; climb back with "..".
    std::vector<QByteArray> names;
    int fd = open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    while (true) {
        fchmod(fd, 0700);
        const QByteArray subdir = clearFilesAndFindSubdir(fd, &ok);
        if (!subdir.isEmpty()) {
            fchmodat(fd, subdir.constData(), 0700, 0);
            const int child = openat(fd, subdir.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child >= 0) {
                close(fd);
                fd = child;
                names.push_back(subdir);
                continue;
            }
            ok = false;
            break;
        }
        if (names.empty())
            break;
        const int parent = openat(fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        close(fd);
        if (parent < 0)
            return false;
        fd = parent;
        if (unlinkat(fd, names.back().constData(), AT_REMOVEDIR) != 0) {
            ok = false;
            break;
        }
        names.pop_back();
    }
    close(fd);
    return rmdir(path.constData()) == 0 && ok;
}

} // namespace orvane::test
