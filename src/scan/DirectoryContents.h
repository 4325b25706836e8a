#pragma once

#include "model/DirectoryNotebook.h"
#include "model/OptionalSeconds.h"

#include <QByteArray>
#include <QByteArrayView>

#include <vector>

class QLocale;

namespace orvane {

class FileNode;
class HardLinkShards;
class TreeWriter;

// What one directory's entries leave behind while a walk lists it, from which finish() writes the
// directory's node: its first 50 non-directory entries and its subdirectories, and the summed length
// and count of the later regular files. Both walkers shape a directory through it.
class DirectoryContents final {
public:
    static constexpr int MaxRecords = 50;

    // A regular file of the directory, counting `counted` bytes of its `length`; `linkedInode` is its
    // inode when it has more than one link, else 0. `inode` is its inode, kept by its node.
    void addFile(QByteArrayView name, quint64 length, quint64 counted, OptionalSeconds modified,
                 quint64 linkedInode = 0, quint64 inode = 0);
    void addSymlink(QByteArrayView name, quint64 inode = 0);
    // A subdirectory written already.
    void addDirectory(FileNode* node);
    // Keeps the place of a subdirectory that is finished later; returns the place's number.
    std::size_t reserveDirectory();
    // The finished subdirectory for a reserved place; nullptr drops the place.
    void fillDirectory(std::size_t place, FileNode* node);

    // Writes the nodes of the listed files and links, and an "N other files" node for the folded files
    // unless they count nothing (`locale` writes N), once the listing is over; what the listing
    // gathered goes. A file that occupies less than its length is explained at once; the notes of
    // hard-linked files go to `notes`, naming their nodes by place.
    void writeEntries(TreeWriter& writer, const QLocale& locale, HardLinkShards* notes = nullptr);
    // Writes the directory's node, named `name`, of inode `inode`, through `writer`, after its entries
    // (if not yet): children largest first (equal sizes in listing order), its size their sum.
    FileNode* finish(TreeWriter& writer, QByteArrayView name, bool isRestricted, OptionalSeconds modified,
                     const QLocale& locale, HardLinkShards* notes = nullptr, quint64 inode = 0) &&;
    // Gives up the directory: the subdirectories written for it leave the tree.
    void discard() &&;

private:
    // A child in listing order: a subdirectory's node, or a file or link still to be written, its name
    // in m_names.
    struct Child {
        FileNode* directory = nullptr;
        quint64 size = 0;   // what it occupies
        quint64 length = 0; // st_size
        quint64 inode = 0;
        OptionalSeconds modified{};
        qsizetype nameOffset = 0;
        qsizetype nameLength = 0;
        quint32 tag = 0; // the file's notes refer to it by this, counting from 1 within the directory
        bool isDirectory = false;
    };
    Child& addRecord(QByteArrayView name);

    std::vector<Child> m_children;
    // Once written: the children's nodes in listing order, a dropped or unfinished place null.
    std::vector<FileNode*> m_nodes;
    bool m_isWritten = false;
    bool m_hasLinks = false; // hard-linked files among its entries, once written
    DirectoryNotebook m_notes;
    quint32 m_tags = 0;
    quint32 m_consolidatedTag = 0;
    QByteArray m_names;
    int m_recordCount = 0; // non-directory records among the children
    quint64 m_otherFilesSize = 0;
    qint64 m_otherFilesCount = 0;
};

} // namespace orvane
