#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <sys/types.h>

#include <vector>

struct stat;

namespace orvane {

// Walks one directory tree depth first, in the order the file system lists each directory, on the
// root's device only, never following a symbolic link. It works on raw byte names relative to open
// directory descriptors (one per level of the current branch), so the working directory is never
// used, paths may be of any length, and a directory's listing is read a buffer at a time instead of
// being held whole. Special files, entries that vanish before they are examined and directories that
// would close a cycle are passed over without a word.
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
        quint64 size = 0;    // files: st_size
        double modified = 0; // files and directories: st_mtim in seconds
    };

    explicit DirectoryWalk(QByteArray rootPath);
    ~DirectoryWalk();
    DirectoryWalk(const DirectoryWalk&) = delete;
    DirectoryWalk& operator=(const DirectoryWalk&) = delete;

    // The error number that keeps the walk from starting at all (an empty root path), or 0.
    int openError() const;
    // The next entry, or nullptr once the walk is over. The root comes first.
    const Entry* next();
    // The current entry's path: the root path as given, then parent path + "/" + name.
    QByteArray path() const;

private:
    struct Level {
        int fd = -1;
        ino_t inode = 0;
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
    const Entry* readEntry();
    const Entry* leaveTop();
    const Entry* examine(int parentFd, const char* name, const struct stat& status);
    const Entry* enterDirectory(int parentFd, const char* name, const struct stat& status);
    // Opens a level for the directory described by the current entry (`fd` -1: nothing to list).
    void pushLevel(int fd, ino_t inode);
    bool refill(Level& level);
    void endListing(Level& level);
    void popLevel();

    QByteArray m_rootPath;
    QByteArray m_rootName;
    dev_t m_device = 0;
    bool m_started = false;
    bool m_popPending = false;
    // The current entry lies below the top level (false when it is the top level itself).
    bool m_entryIsChild = false;
    Entry m_entry;
    std::vector<Level> m_levels;
    // Path of the top level's directory; each level keeps the length of its own prefix.
    QByteArray m_path;
    // Listing buffers of all open levels, stacked; a child's share starts where its parent's ends.
    std::vector<char> m_buffer;
};

} // namespace orvane
