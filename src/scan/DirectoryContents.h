#pragma once

#include "model/SizeNoteList.h"
#include "model/TransferNode.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>
#include <vector>

class QLocale;

namespace orvane {

class SizeNotes;

// What one directory's entries leave behind while a walk lists it, from which finish() makes the
// directory's record: records of its first 50 non-directory entries and its subdirectories, and the
// summed length and count of the later regular files. Both walkers shape a directory through it.
class DirectoryContents final {
public:
    static constexpr int MaxRecords = 50;

    // A regular file of the directory, counting `counted` bytes of its `length`; `linkedInode` is its
    // inode when it has more than one link, else 0.
    void addFile(QByteArrayView name, quint64 length, quint64 counted, double modified,
                 quint64 linkedInode = 0);
    void addSymlink(QByteArrayView name);
    void addDirectory(TransferNode&& record);
    // Keeps the place of a subdirectory that is finished later; returns the place's number.
    std::size_t reserveDirectory();
    // The finished subdirectory for a reserved place; nullopt drops the place.
    void fillDirectory(std::size_t place, std::optional<TransferNode> record);

    // The directory's record, named `name`: its children largest first (equal sizes in listing
    // order), an "N other files" record for the folded files unless they count nothing (`locale`
    // writes N), its size their sum. Its file and link records share one buffer for their names.
    // The notes of its files go to `notes`.
    TransferNode finish(QByteArrayView name, bool isRestricted, double modified, const QLocale& locale,
                        SizeNotes* notes = nullptr) &&;

private:
    // A file or link record whose name is written when the directory is finished.
    struct PendingName {
        std::size_t record;
        qsizetype offset; // in m_names
        qsizetype length;
    };
    // A non-directory record of size 0, without a timestamp, named `name`.
    TransferNode& addRecord(QByteArrayView name);
    void writeNames();

    std::vector<TransferNode> m_children;
    SizeNoteList m_notes; // tags count from 1 within the directory
    quint32 m_tags = 0;
    quint32 m_consolidatedTag = 0;
    std::vector<PendingName> m_pendingNames;
    QByteArray m_names;
    int m_recordCount = 0; // non-directory records among the children
    quint64 m_otherFilesSize = 0;
    qint64 m_otherFilesCount = 0;
    bool m_hasDroppedPlaces = false;
};

} // namespace orvane
