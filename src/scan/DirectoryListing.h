#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace orvane {

// How both walkers read one entry of a directory they list: which entries are worth a look, their
// status, and the texts of the errors met on the way.
namespace DirectoryListing {

enum class Kind {
    Skipped, // ".", "..", a special file, or an entry that vanished since the listing
    File,    // a regular file
    Symlink, // a symbolic link, whatever it points at; its status is not read
    Directory,
    Unsearchable, // the directory can be listed but not searched: nothing in it can be measured
};

// What the walk needs of an entry's status.
struct Status {
    quint64 size = 0;         // st_size: the length
    quint64 allocated = 0;    // st_blocks x 512: what it occupies, where block counts are real
    quint64 links = 1;        // st_nlink
    double modified = 0;      // st_mtim in seconds since 1970
    quint64 device = 0;       // st_dev
    quint64 inode = 0;        // st_ino
    bool isMountRoot = false; // the root of a mount: only there can a walk meet its own branch again
};

// Looks at the entry `name` of the open directory `directoryFd`, listed with the type `type` (d_type)
// and the inode `listedInode` (d_ino). Links need no status here but that inode; special files are
// passed over unseen.
Kind examine(int directoryFd, const char* name, unsigned char type, quint64 listedInode, Status& status);
// The kind and status of `name` in `directoryFd` (or of a path, with AT_FDCWD), links not followed;
// nullopt with errno set when it cannot be read.
std::optional<Kind> readStatus(int directoryFd, const char* name, Status& status);

// How the files of one file system count.
enum class SizeCounting {
    Length,   // FUSE and network file systems often make block counts up (some report 0 for every file)
    Occupied, // local file systems count the blocks their files occupy truly
    Nothing,  // pseudo file systems (procfs, sysfs, ...) occupy no disk, whatever lengths they show
};

// How the files of the file system holding `path` count; by their length when it cannot be told.
SizeCounting sizeCountingOf(const char* path);

// What a regular file counts: the smaller of its length and what it occupies, where block counts are
// real; its length where they are not; nothing on a pseudo file system.
inline quint64 countedSize(const Status& status, SizeCounting counting) {
    switch (counting) {
    case SizeCounting::Nothing:
        return 0;
    case SizeCounting::Occupied:
        return status.allocated < status.size ? status.allocated : status.size;
    case SizeCounting::Length:
        break;
    }
    return status.size;
}

// The inode of a file with more than one link, whose data other links may reach too; 0 for others.
inline quint64 linkedInode(const Status& status) {
    return status.links > 1 ? status.inode : 0;
}

// The system's text for an error number.
QString systemErrorText(int error);

} // namespace DirectoryListing

} // namespace orvane
