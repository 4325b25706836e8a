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
    quint64 size = 0;         // st_size
    double modified = 0;      // st_mtim in seconds since 1970
    quint64 device = 0;       // st_dev
    quint64 inode = 0;        // st_ino
    bool isMountRoot = false; // the root of a mount: only there can a walk meet its own branch again
};

// Looks at the entry `name` of the open directory `directoryFd`, listed with the type `type` (d_type).
// Links need no status here; special files are passed over unseen.
Kind examine(int directoryFd, const char* name, unsigned char type, Status& status);
// The kind and status of `name` in `directoryFd` (or of a path, with AT_FDCWD), links not followed;
// nullopt with errno set when it cannot be read.
std::optional<Kind> readStatus(int directoryFd, const char* name, Status& status);

// The system's text for an error number.
QString systemErrorText(int error);

} // namespace DirectoryListing

} // namespace orvane
