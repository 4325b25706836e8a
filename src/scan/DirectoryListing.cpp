#include "DirectoryListing.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>

namespace orvane::DirectoryListing {

namespace {

constexpr unsigned StatusFields =
    STATX_TYPE | STATX_INO | STATX_NLINK | STATX_SIZE | STATX_BLOCKS | STATX_MTIME;

// File systems that keep their files' blocks themselves, by their statfs magic numbers.
constexpr unsigned long LocalFileSystems[] = {
    EXT4_SUPER_MAGIC, // ext2, ext3 and ext4 share it
    XFS_SUPER_MAGIC,
    BTRFS_SUPER_MAGIC,
    F2FS_SUPER_MAGIC,
    TMPFS_MAGIC,
    RAMFS_MAGIC,
    0x2fc12fc1, // ZFS
    0xca451a4e, // bcachefs
    0x3153464a, // JFS
    REISERFS_SUPER_MAGIC,
    NILFS_SUPER_MAGIC,
    OVERLAYFS_SUPER_MAGIC,
    MSDOS_SUPER_MAGIC,
    EXFAT_SUPER_MAGIC,
    0x7366746e, // the kernel's NTFS
    0x482b,     // HFS+
    UDF_SUPER_MAGIC,
    ISOFS_SUPER_MAGIC,
    SQUASHFS_MAGIC,
};

// File systems whose files are views of the kernel's state, by their statfs magic numbers.
constexpr unsigned long PseudoFileSystems[] = {
    PROC_SUPER_MAGIC,    SYSFS_MAGIC,      DEBUGFS_MAGIC,      TRACEFS_MAGIC,  CGROUP_SUPER_MAGIC,
    CGROUP2_SUPER_MAGIC, SECURITYFS_MAGIC, SELINUX_MAGIC,      SMACK_MAGIC,    BPF_FS_MAGIC,
    PSTOREFS_MAGIC,      EFIVARFS_MAGIC,   DEVPTS_SUPER_MAGIC, BINFMTFS_MAGIC, NSFS_MAGIC,
    0x62656570, // configfs
    0x65735543, // fusectl
};

template <std::size_t N> bool isAmong(unsigned long type, const unsigned long (&types)[N]) {
    return std::find(std::begin(types), std::end(types), type) != std::end(types);
}

bool isDotEntry(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

} // namespace

Kind examine(int directoryFd, const char* name, unsigned char type, quint64 listedInode, Status& status) {
    if (isDotEntry(name))
        return Kind::Skipped;
    if (type == DT_LNK) {
        status.inode = listedInode;
        return Kind::Symlink;
    }
    // Entries of unknown type are examined like regular files and directories.
    if (type != DT_REG && type != DT_DIR && type != DT_UNKNOWN)
        return Kind::Skipped;
    if (const std::optional<Kind> kind = readStatus(directoryFd, name, status))
        return *kind;
    // Otherwise only this entry is passed over: it vanished since the listing, or a security module
    // hides it.
    if (errno == EACCES && faccessat(directoryFd, ".", X_OK, AT_EACCESS) != 0)
        return Kind::Unsearchable;
    return Kind::Skipped;
}

std::optional<Kind> readStatus(int directoryFd, const char* name, Status& status) {
    struct statx raw {};
    if (statx(directoryFd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, StatusFields, &raw) != 0)
        return std::nullopt;
    status.size = raw.stx_size;
    status.allocated = raw.stx_blocks * 512;
    status.links = raw.stx_nlink;
    status.modified = double(raw.stx_mtime.tv_sec) + double(raw.stx_mtime.tv_nsec) / 1e9;
    status.device = makedev(raw.stx_dev_major, raw.stx_dev_minor);
    status.inode = raw.stx_ino;
    // A kernel that cannot tell mount roots apart makes every directory one.
    status.isMountRoot =
        !(raw.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) || (raw.stx_attributes & STATX_ATTR_MOUNT_ROOT);
    switch (raw.stx_mode & S_IFMT) {
    case S_IFREG:
        return Kind::File;
    case S_IFLNK:
        return Kind::Symlink;
    case S_IFDIR:
        return Kind::Directory;
    default:
        return Kind::Skipped;
    }
}

SizeCounting sizeCountingOf(const char* path) {
    struct statfs fileSystem {};
    if (statfs(path, &fileSystem) != 0)
        return SizeCounting::Length;
    const auto type = static_cast<unsigned long>(fileSystem.f_type);
    if (isAmong(type, PseudoFileSystems))
        return SizeCounting::Nothing;
    return isAmong(type, LocalFileSystems) ? SizeCounting::Occupied : SizeCounting::Length;
}

QString systemErrorText(int error) {
    char buffer[256];
    return QString::fromLocal8Bit(strerror_r(error, buffer, sizeof buffer));
}

} // namespace orvane::DirectoryListing
