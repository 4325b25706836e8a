#pragma once

#include "FileTree.h"
#include "OptionalSeconds.h"

#include <QByteArrayView>

#include <optional>
#include <span>

namespace orvane {

// Writes nodes into a FileTree's chunks for one thread: each thread of a walk has its own, so that
// writing takes no lock but when a chunk is full. A folder is written after its children, which it
// links to itself.
class TreeWriter final {
public:
    explicit TreeWriter(FileTree& tree) : m_tree(tree) {}
    TreeWriter(const TreeWriter&) = delete;
    TreeWriter& operator=(const TreeWriter&) = delete;

    // A regular file or a link (a link has size 0 and no time); a file that occupies less than its
    // `length` keeps the length too. `inode` is what the walk saw, 0 when unknown.
    FileNode* addFile(QByteArrayView name, quint64 size, OptionalSeconds modified, quint64 length = 0,
                      quint64 inode = 0);
    // The node standing for `foldedFiles` small files of a folder.
    FileNode* addConsolidated(QByteArrayView name, quint64 size, quint32 foldedFiles);
    // A folder of `children`, in that order, each written before; `size` is theirs together. A walk
    // gives each child's rank in the order it met them (`walkRanks`, by child) and whether the folder
    // holds hard-linked files of its own (`hasLinks`): a folder with links at or below it keeps the
    // ranks, so that settling the links can put equal sizes back in walk order.
    FileNode* addDirectory(QByteArrayView name, quint64 size, OptionalSeconds modified, bool isRestricted,
                           std::span<FileNode* const> children, quint64 inode = 0,
                           std::span<const quint32> walkRanks = {}, bool hasLinks = false);
    // Counts `count` files of `folder` that no node stands for: extra files whose lengths sum to 0.
    void addNodelessFiles(const FileNode& folder, qint64 count);
    // Takes a written subtree out of the tree again (its folder could not be listed to the end).
    static void discard(FileNode* subtree);

private:
    // A new node with its name, size and time, the rest as a plain file has them; with `inodeBeforeName`,
    // the inode goes before the name (FileNode::keepsInodeBeforeName).
    FileNode* place(QByteArrayView name, quint64 size, OptionalSeconds modified,
                    std::optional<quint64> inodeBeforeName = std::nullopt);
    // Room for `count` child places; returns the list's place (ChunkArena::childPlaces).
    quint32 placeChildList(std::size_t count);
    // Whether `bytes` more fit between the next node slot and the chunk's names, with one node slot.
    bool fits(std::size_t bytes) const;
    void takeChunk();

    FileTree& m_tree;
    ChunkArena::ChunkHeader* m_chunk = nullptr;
    // Names and child lists fill the chunk from its end, down to here.
    std::size_t m_spareEnd = 0;
};

} // namespace orvane
