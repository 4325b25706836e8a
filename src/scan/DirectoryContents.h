#pragma once

#include "model/TransferNode.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>
#include <vector>

class QLocale;

namespace orvane {

// What the entries of one directory leave behind while a walk lists it, in listing order: records of
// its first 50 non-directory entries (links always get one, and count toward the 50) and of its
// subdirectories, and the summed length and count of the later regular files. finish() makes the
// directory's own record from them. Both walkers shape a directory through this class.
class DirectoryContents final {
public:
    static constexpr int MaxRecords = 50;

    // A regular file of the directory.
    void addFile(QByteArrayView name, quint64 size, double modified);
    void addSymlink(QByteArrayView name);
    void addDirectory(TransferNode&& record);
    // Keeps the place of a subdirectory that is finished later; returns the place's number.
    std::size_t reserveDirectory();
    // The finished subdirectory for a reserved place; nullopt drops the place.
    void fillDirectory(std::size_t place, std::optional<TransferNode> record);

    // The directory's record: its children largest first (equal sizes in listing order), an
    // "N other files" record for the folded files unless they are all empty, its size their sum.
    // `locale` writes N. The paths of its file and link records, and their names within them, share
    // one buffer: one allocation for the directory instead of one per record.
    TransferNode finish(QByteArray path, QByteArrayView name, bool isRestricted, double modified,
                        const QLocale& locale) &&;

    // A record's name as the last `name.size()` bytes of its path, sharing the path's buffer where
    // the path ends with it: names then cost no allocation of their own.
    static QByteArray nameWithin(const QByteArray& path, QByteArrayView name);

private:
    // A file or link record whose path and name are written when the directory is finished.
    struct PendingName {
        std::size_t record;
        qsizetype offset; // in m_names
        qsizetype length;
    };
    // A non-directory record of size 0, without a timestamp, named `name`.
    TransferNode& addRecord(QByteArrayView name);
    void writePaths(const QByteArray& path);

    std::vector<TransferNode> m_children;
    std::vector<PendingName> m_pendingNames;
    QByteArray m_names;
    int m_recordCount = 0; // non-directory records among the children
    quint64 m_otherFilesSize = 0;
    qint64 m_otherFilesCount = 0;
    bool m_hasDroppedPlaces = false;
};

} // namespace orvane
