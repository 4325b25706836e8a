#include "DirectoryWalk.h"

#include "model/FilePath.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

namespace orvane {

namespace {

// Bytes asked of the kernel per listing call; a level keeps only the part the kernel filled.
constexpr qsizetype ListingChunk = 64 * 1024;
constexpr int DirectoryFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// Used when the hard limit is unlimited: the kernel's default ceiling (fs.nr_open).
constexpr rlim_t DescriptorCeiling = 1 << 20;

// A walk keeps one descriptor per level of the branch it is in, so deep trees need more than the
// usual soft limit of 1024. Raised once for the whole process, as far as the hard limit allows.
void raiseDescriptorLimit() {
    static std::once_flag once;
    std::call_once(once, [] {
        rlimit limit{};
        if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
            return;
        const rlim_t wanted = limit.rlim_max == RLIM_INFINITY ? DescriptorCeiling : limit.rlim_max;
        if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= wanted)
            return;
        limit.rlim_cur = wanted;
        setrlimit(RLIMIT_NOFILE, &limit);
    });
}

double seconds(const timespec& time) {
    return double(time.tv_sec) + double(time.tv_nsec) / 1e9;
}

bool isDotEntry(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

} // namespace

DirectoryWalk::DirectoryWalk(QByteArray rootPath)
    : m_rootPath(std::move(rootPath)), m_rootName(FilePath::lastComponent(m_rootPath)) {
    raiseDescriptorLimit();
}

DirectoryWalk::~DirectoryWalk() {
    for (const Level& level : m_levels) {
        if (level.fd >= 0)
            close(level.fd);
    }
}

int DirectoryWalk::openError() const {
    return m_rootPath.isEmpty() ? ENOENT : 0;
}

const DirectoryWalk::Entry* DirectoryWalk::next() {
    if (m_popPending) {
        m_popPending = false;
        popLevel();
    }
    if (!m_started) {
        m_started = true;
        return visitRoot();
    }
    return m_levels.empty() ? nullptr : readEntry();
}

QByteArray DirectoryWalk::path() const {
    if (m_levels.empty())
        return m_rootPath;
    return m_entryIsChild ? FilePath::join(m_path, m_entry.name) : m_path;
}

const DirectoryWalk::Entry* DirectoryWalk::visitRoot() {
    m_entry = Entry{};
    m_entry.name = m_rootName;
    m_entryIsChild = false;
    struct stat status {};
    if (fstatat(AT_FDCWD, m_rootPath.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return nullptr;
    m_device = status.st_dev;
    return examine(AT_FDCWD, m_rootPath.constData(), status);
}

const DirectoryWalk::Entry* DirectoryWalk::readEntry() {
    while (true) {
        Level& top = m_levels.back();
        if (top.cursor == top.end && !refill(top))
            return leaveTop();
        const auto* record = reinterpret_cast<const dirent64*>(m_buffer.data() + top.cursor);
        top.cursor += record->d_reclen;
        const char* name = record->d_name;
        if (isDotEntry(name))
            continue;
        const unsigned char type = record->d_type;
        // A link needs no status: it has no size and no timestamp here. Special files are skipped
        // unseen; regular files and directories (and entries of unknown type) are examined.
        if (type != DT_LNK && type != DT_REG && type != DT_DIR && type != DT_UNKNOWN)
            continue;
        m_entry = Entry{};
        m_entry.name = QByteArrayView(name, qsizetype(std::strlen(name)));
        m_entryIsChild = true;
        if (type == DT_LNK) {
            m_entry.kind = Kind::Symlink;
            return &m_entry;
        }
        struct stat status {};
        if (fstatat(top.fd, name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
            // A directory that can be listed but not searched ends failed: nothing in it can be
            // measured. Otherwise only this entry is passed over (it vanished since the listing, or a
            // security module hides it).
            if (errno == EACCES && faccessat(top.fd, ".", X_OK, AT_EACCESS) != 0) {
                top.error = EACCES;
                endListing(top);
            }
            continue;
        }
        if (const Entry* entry = examine(top.fd, name, status))
            return entry;
    }
}

const DirectoryWalk::Entry* DirectoryWalk::examine(int parentFd, const char* name,
                                                   const struct stat& status) {
    switch (status.st_mode & S_IFMT) {
    case S_IFREG:
        m_entry.kind = Kind::File;
        m_entry.size = quint64(status.st_size);
        m_entry.modified = seconds(status.st_mtim);
        return &m_entry;
    case S_IFLNK:
        m_entry.kind = Kind::Symlink;
        return &m_entry;
    case S_IFDIR:
        return enterDirectory(parentFd, name, status);
    default:
        return nullptr;
    }
}

const DirectoryWalk::Entry* DirectoryWalk::enterDirectory(int parentFd, const char* name,
                                                          const struct stat& status) {
    m_entry.modified = seconds(status.st_mtim);
    // Another device (a mount point): entered and left at once, without its contents, and without
    // opening it, which would trigger an automount.
    if (status.st_dev != m_device) {
        pushLevel(-1, status.st_ino);
        m_entry.kind = Kind::DirectoryEntered;
        return &m_entry;
    }
    // The same directory further up the branch (a bind mount): walking it again would never end.
    for (const Level& level : m_levels) {
        if (level.inode == status.st_ino)
            return nullptr;
    }
    const int fd = openat(parentFd, name, DirectoryFlags);
    if (fd < 0) {
        m_entry.error = errno;
        m_entry.kind = (errno == EACCES || errno == EPERM) ? Kind::DirectoryUnreadable : Kind::Error;
        return &m_entry;
    }
    pushLevel(fd, status.st_ino);
    m_entry.kind = Kind::DirectoryEntered;
    return &m_entry;
}

void DirectoryWalk::pushLevel(int fd, ino_t inode) {
    Level level;
    level.fd = fd;
    level.inode = inode;
    level.modified = m_entry.modified;
    level.exhausted = fd < 0;
    if (m_levels.empty()) {
        m_path = m_rootPath;
    } else {
        m_path = FilePath::join(m_path, m_entry.name);
        level.nameOffset = m_path.size() - m_entry.name.size();
        level.begin = level.end = level.cursor = m_levels.back().end;
    }
    level.pathLength = m_path.size();
    m_levels.push_back(level);
    m_entryIsChild = false;
}

bool DirectoryWalk::refill(Level& level) {
    if (level.exhausted)
        return false;
    if (m_buffer.size() < std::size_t(level.begin + ListingChunk))
        m_buffer.resize(std::size_t(level.begin + ListingChunk));
    const ssize_t got = getdents64(level.fd, m_buffer.data() + level.begin, std::size_t(ListingChunk));
    if (got <= 0) {
        if (got < 0)
            level.error = errno;
        endListing(level);
        return false;
    }
    level.cursor = level.begin;
    level.end = level.begin + got;
    return true;
}

void DirectoryWalk::endListing(Level& level) {
    // Nothing more is read from this directory, so its descriptor can go now.
    level.exhausted = true;
    level.cursor = level.end;
    close(level.fd);
    level.fd = -1;
}

const DirectoryWalk::Entry* DirectoryWalk::leaveTop() {
    const Level& top = m_levels.back();
    m_entry = Entry{};
    m_entry.kind = top.error ? Kind::DirectoryFailed : Kind::DirectoryLeft;
    m_entry.error = top.error;
    m_entry.modified = top.modified;
    m_entry.name =
        m_levels.size() == 1 ? QByteArrayView(m_rootName) : QByteArrayView(m_path).sliced(top.nameOffset);
    m_entryIsChild = false;
    // The level stays until the caller is done with this entry (its path and name live in it).
    m_popPending = true;
    return &m_entry;
}

void DirectoryWalk::popLevel() {
    if (m_levels.back().fd >= 0)
        close(m_levels.back().fd);
    m_levels.pop_back();
    if (!m_levels.empty())
        m_path.truncate(m_levels.back().pathLength);
}

} // namespace orvane
