#pragma once

#include "DirectoryListing.h"
#include "ForeignMounts.h"

#include <QByteArray>
#include <QByteArrayView>

#include <sys/types.h>

#include <memory>
#include <vector>

namespace orvane {

// Walks one directory tree depth first, in listing order, on the root's device only, never following a
// link, on raw names relative to one open descriptor per level of the branch: no working directory, no
// limit on path length. Special files, vanished entries and directories closing a cycle are passed over.
// The traversal of the reference walk (FileScanner), which the tests hold the parallel walker against,
// and of the folder export.
class DirectoryWalk final {
public:
    enum class Kind {
        DirectoryEntered,    // a directory, before its contents
        DirectoryLeft,       // the same directory, after its contents
        DirectoryUnreadable, // a directory that cannot be opened for listing; never entered
        DirectoryFailed,     // an entered directory that could not be listed or searched to the end;
                             // left with `error` instead of DirectoryLeft
        Error,               // an entry that could not be visited; `error` says why
        File,                // a regular file
        Symlink,             // a symbolic link, whatever it points at
    };

    struct Entry {
        Kind kind = Kind::Error;
        // Valid until the next call of next(). The root's name is the last component of its path.
        QByteArrayView name;
        int error = 0;
        // Files: all of it; a directory entered: all of it, left: modified and inode; links: inode.
        DirectoryListing::Status status;
    };

    // A folder a walk has entered and handed over (handOver()), still open, to be walked on its own:
    // from its descriptor, so neither its path nor the mount table is read again.
    struct OpenFolder {
        OpenFolder() = default;
        OpenFolder(OpenFolder&& other) noexcept;
        OpenFolder& operator=(OpenFolder&& other) noexcept;
        ~OpenFolder();

        int fd = -1; // owned; closed unless a walk takes it
        QByteArray path;
        DirectoryListing::Status status;
        // The folders above it: a bind mount of any of them is not entered either.
        std::vector<quint64> ancestorInodes;
        ForeignMounts foreignMounts;
    };

    explicit DirectoryWalk(QByteArray rootPath);
    // The walk of a handed-over folder: the folder itself comes first, as entered.
    explicit DirectoryWalk(OpenFolder folder);
    ~DirectoryWalk();
    DirectoryWalk(const DirectoryWalk&) = delete;
    DirectoryWalk& operator=(const DirectoryWalk&) = delete;

    // The error number that keeps the walk from starting at all (an empty root path), or 0.
    int openError() const;
    // The next entry, or nullptr once the walk is over. The root comes first.
    const Entry* next();
    // The current entry's path: the root path as given, then parent path + "/" + name.
    QByteArray path() const;
    // After DirectoryEntered: the folder's contents are not listed; its DirectoryLeft comes next.
    void skipContents();
    // After DirectoryEntered of a folder below the root: skips its contents as skipContents() does and
    // gives the folder, open, to another walk.
    OpenFolder handOver();

private:
    struct Level {
        int fd = -1;
        double modified = 0;
        qsizetype pathLength = 0;
        qsizetype nameOffset = 0;
        // This level's share of the listing buffer: [begin, end), read up to `cursor`.
        qsizetype begin = 0;
        qsizetype end = 0;
        qsizetype cursor = 0;
        int error = 0;
        bool exhausted = false;
    };

    const Entry* visitRoot();
    const Entry* enterHandedRoot();
    const Entry* readEntry();
    const Entry* leaveTop();
    const Entry* examine(DirectoryListing::Kind kind, int parentFd, const char* name,
                         const DirectoryListing::Status& status);
    const Entry* enterDirectory(int parentFd, const char* name, const DirectoryListing::Status& status);
    // Enters and leaves at once a folder where another file system is mounted, without opening it.
    const Entry* passMountPoint(quint64 inode);
    // Opens a level for the directory described by the current entry (`fd` -1: nothing to list).
    void pushLevel(int fd, quint64 inode);
    bool refill(Level& level);
    // Makes room for a listing chunk after the buffer's first `kept` bytes, which stay as they are.
    void makeRoomAfter(qsizetype kept);
    void endListing(Level& level);
    void popLevel();

    QByteArray m_rootPath;
    QByteArray m_rootName;
    // A handed-over root: its descriptor, owned until the walk starts, and its status.
    int m_rootFd = -1;
    DirectoryListing::Status m_rootStatus;
    quint64 m_device = 0;
    ForeignMounts m_foreignMounts;
    bool m_started = false;
    bool m_popPending = false;
    // The current entry lies below the top level (false when it is the top level itself).
    bool m_entryIsChild = false;
    Entry m_entry;
    std::vector<Level> m_levels;
    // The inode of each level, packed: a mount root entered is checked against the whole branch.
    std::vector<quint64> m_branchInodes;
    // Path of the top level's directory; each level keeps the length of its own prefix.
    QByteArray m_path;
    // Listing buffers of all open levels, stacked; a child's share starts where its parent's ends.
    std::unique_ptr<char[]> m_buffer;
    qsizetype m_bufferSize = 0;
};

} // namespace orvane
