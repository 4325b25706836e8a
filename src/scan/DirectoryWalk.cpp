#include "DirectoryWalk.h"

#include "DirectoryListing.h"
#include "model/FilePath.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <utility>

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

} // namespace

DirectoryWalk::OpenFolder::OpenFolder(OpenFolder&& other) noexcept
    : fd(std::exchange(other.fd, -1)), path(std::move(other.path)), status(other.status),
      ancestorInodes(std::move(other.ancestorInodes)), foreignMounts(std::move(other.foreignMounts)) {}

DirectoryWalk::OpenFolder& DirectoryWalk::OpenFolder::operator=(OpenFolder&& other) noexcept {
    if (this != &other) {
        if (fd >= 0)
            close(fd);
        fd = std::exchange(other.fd, -1);
        path = std::move(other.path);
        status = other.status;
        ancestorInodes = std::move(other.ancestorInodes);
        foreignMounts = std::move(other.foreignMounts);
    }
    return *this;
}

DirectoryWalk::OpenFolder::~OpenFolder() {
    if (fd >= 0)
        close(fd);
}

DirectoryWalk::DirectoryWalk(QByteArray rootPath)
    : m_rootPath(std::move(rootPath)), m_rootName(FilePath::lastComponent(m_rootPath)) {
    raiseDescriptorLimit();
}

DirectoryWalk::DirectoryWalk(OpenFolder folder)
    : m_rootPath(std::move(folder.path)), m_rootName(FilePath::lastComponent(m_rootPath)),
      m_rootFd(std::exchange(folder.fd, -1)), m_rootStatus(folder.status), m_device(folder.status.device),
      m_foreignMounts(std::move(folder.foreignMounts)), m_branchInodes(std::move(folder.ancestorInodes)) {
    raiseDescriptorLimit();
}

DirectoryWalk::~DirectoryWalk() {
    if (m_rootFd >= 0)
        close(m_rootFd);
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

void DirectoryWalk::skipContents() {
    if (!m_levels.empty() && !m_levels.back().exhausted)
        endListing(m_levels.back());
}

DirectoryWalk::OpenFolder DirectoryWalk::handOver() {
    OpenFolder folder;
    if (m_levels.size() < 2 || m_levels.back().exhausted)
        return folder;
    Level& top = m_levels.back();
    folder.fd = std::exchange(top.fd, -1);
    folder.path = m_path;
    folder.status = m_entry.status;
    folder.ancestorInodes.assign(m_branchInodes.begin(), m_branchInodes.end() - 1);
    folder.foreignMounts = m_foreignMounts;
    endListing(top);
    return folder;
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
    if (m_rootFd >= 0)
        return enterHandedRoot();
    DirectoryListing::Status status;
    const std::optional<DirectoryListing::Kind> kind =
        DirectoryListing::readStatus(AT_FDCWD, m_rootPath.constData(), status);
    if (!kind)
        return nullptr;
    m_device = status.device;
    m_foreignMounts = ForeignMounts::below(m_rootPath);
    return examine(*kind, AT_FDCWD, m_rootPath.constData(), status);
}

const DirectoryWalk::Entry* DirectoryWalk::enterHandedRoot() {
    // The walk that handed it over has checked it as it entered it: same device, not its own branch.
    m_entry.status = m_rootStatus;
    m_entry.kind = Kind::DirectoryEntered;
    pushLevel(std::exchange(m_rootFd, -1), m_rootStatus.inode);
    return &m_entry;
}

const DirectoryWalk::Entry* DirectoryWalk::readEntry() {
    using Kind = DirectoryListing::Kind;
    while (true) {
        Level& top = m_levels.back();
        if (top.cursor == top.end && !refill(top))
            return leaveTop();
        const auto* record = reinterpret_cast<const dirent64*>(m_buffer.get() + top.cursor);
        top.cursor += record->d_reclen;
        const char* name = record->d_name;
        if (m_foreignMounts.isMountPoint(m_branchInodes.back(), name, record->d_type)) {
            m_entry = Entry{};
            m_entry.name = QByteArrayView(name, qsizetype(std::strlen(name)));
            m_entryIsChild = true;
            // Its time would have to be read from the mounted file system.
            m_entry.status.modified = std::numeric_limits<double>::quiet_NaN();
            return passMountPoint(0);
        }
        DirectoryListing::Status status;
        const Kind kind = DirectoryListing::examine(top.fd, name, record->d_type, record->d_ino, status);
        if (kind == Kind::Skipped)
            continue;
        if (kind == Kind::Unsearchable) {
            top.error = EACCES;
            endListing(top);
            continue;
        }
        m_entry = Entry{};
        m_entry.name = QByteArrayView(name, qsizetype(std::strlen(name)));
        m_entryIsChild = true;
        if (const Entry* entry = examine(kind, top.fd, name, status))
            return entry;
    }
}

const DirectoryWalk::Entry* DirectoryWalk::examine(DirectoryListing::Kind kind, int parentFd,
                                                   const char* name, const DirectoryListing::Status& status) {
    switch (kind) {
    case DirectoryListing::Kind::File:
        m_entry.kind = Kind::File;
        m_entry.status = status;
        return &m_entry;
    case DirectoryListing::Kind::Symlink:
        m_entry.kind = Kind::Symlink;
        m_entry.status.inode = status.inode;
        return &m_entry;
    case DirectoryListing::Kind::Directory:
        return enterDirectory(parentFd, name, status);
    default:
        return nullptr;
    }
}

const DirectoryWalk::Entry* DirectoryWalk::enterDirectory(int parentFd, const char* name,
                                                          const DirectoryListing::Status& status) {
    m_entry.status = status;
    // Another device: a mount made since the walk read the mount table.
    if (status.device != m_device)
        return passMountPoint(status.inode);
    // The same directory further up the branch (a bind mount): walking it again would never end.
    if (status.isMountRoot &&
        std::find(m_branchInodes.begin(), m_branchInodes.end(), status.inode) != m_branchInodes.end())
        return nullptr;
    const int fd = openat(parentFd, name, DirectoryFlags);
    if (fd < 0) {
        m_entry.error = errno;
        m_entry.kind = (errno == EACCES || errno == EPERM) ? Kind::DirectoryUnreadable : Kind::Error;
        return &m_entry;
    }
    pushLevel(fd, status.inode);
    m_entry.kind = Kind::DirectoryEntered;
    return &m_entry;
}

const DirectoryWalk::Entry* DirectoryWalk::passMountPoint(quint64 inode) {
    // Opening it would trigger an automount.
    pushLevel(-1, inode);
    m_entry.kind = Kind::DirectoryEntered;
    return &m_entry;
}

void DirectoryWalk::pushLevel(int fd, quint64 inode) {
    Level level;
    level.fd = fd;
    level.modified = m_entry.status.modified;
    level.exhausted = fd < 0;
    if (m_levels.empty()) {
        m_path = m_rootPath;
    } else {
        // Appended in place: copying the branch's path at every level would cost time and memory
        // quadratic in the depth.
        if (!m_path.endsWith('/'))
            m_path.append('/');
        level.nameOffset = m_path.size();
        m_path.append(m_entry.name);
        level.begin = level.end = level.cursor = m_levels.back().end;
    }
    level.pathLength = m_path.size();
    m_levels.push_back(level);
    m_branchInodes.push_back(inode);
    m_entryIsChild = false;
}

bool DirectoryWalk::refill(Level& level) {
    if (level.exhausted)
        return false;
    // The levels below it read from what comes before its share.
    makeRoomAfter(level.begin);
    const ssize_t got = getdents64(level.fd, m_buffer.get() + level.begin, std::size_t(ListingChunk));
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

void DirectoryWalk::makeRoomAfter(qsizetype kept) {
    if (kept + ListingChunk <= m_bufferSize)
        return;
    // Left unfilled: the kernel writes what is read, and an export starts a walk for every folder it
    // hands over, where clearing a fresh chunk would cost more than listing a small folder.
    const qsizetype grown = std::max(kept + ListingChunk, 2 * m_bufferSize);
    auto buffer = std::make_unique_for_overwrite<char[]>(std::size_t(grown));
    if (kept > 0)
        std::memcpy(buffer.get(), m_buffer.get(), std::size_t(kept));
    m_buffer = std::move(buffer);
    m_bufferSize = grown;
}

void DirectoryWalk::endListing(Level& level) {
    // Nothing more is read from this directory, so its descriptor can go now.
    level.exhausted = true;
    level.cursor = level.end;
    if (level.fd >= 0)
        close(level.fd);
    level.fd = -1;
}

const DirectoryWalk::Entry* DirectoryWalk::leaveTop() {
    const Level& top = m_levels.back();
    m_entry = Entry{};
    m_entry.kind = top.error ? Kind::DirectoryFailed : Kind::DirectoryLeft;
    m_entry.error = top.error;
    m_entry.status.modified = top.modified;
    m_entry.status.inode = m_branchInodes.back();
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
    m_branchInodes.pop_back();
    if (!m_levels.empty())
        m_path.truncate(m_levels.back().pathLength);
}

} // namespace orvane
