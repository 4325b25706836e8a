/*
 * Fills chunks from both ends: nodes go upwards, while names, inodes and short child lists go down
 * from the end to `m_spareEnd`. When the two would meet, the writer claims another chunk from the
 * tree. Children must be written before their folder, since `addDirectory` stores their places and
 * sets their parent.
 */
#include "TreeWriter.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

namespace orvane {

namespace {

// Child lists longer than this take a block of their own instead of a chunk's spare room.
constexpr std::size_t LongChildList = FileNode::ChunkBytes / 8 / sizeof(quint32);

} // namespace

FileNode* TreeWriter::addFile(QByteArrayView name, quint64 size, OptionalSeconds modified, quint64 length,
                              quint64 inode) {
    // `m_words` holds the inode, unless the length is needed there. A file of length 1048576 that
    // occupies 4096 bytes keeps its length in `m_words` and its inode in front of its name; one
    // with length 0 or equal to its size takes the short way.
    if (length <= size) {
        FileNode* node = place(name, size, modified);
        node->m_words.inode = inode;
        return node;
    }
    FileNode* node = place(name, size, modified, inode);
    node->m_hasLengthBeyondSize = true;
    node->m_words.length = length;
    return node;
}

FileNode* TreeWriter::addConsolidated(QByteArrayView name, quint64 size, quint32 foldedFiles) {
    FileNode* node = place(name, size, std::nullopt);
    node->m_isConsolidated = true;
    node->m_words.foldedFiles = foldedFiles;
    return node;
}

FileNode* TreeWriter::addDirectory(QByteArrayView name, quint64 size, OptionalSeconds modified,
                                   bool isRestricted, std::span<FileNode* const> children, quint64 inode,
                                   std::span<const quint32> walkRanks, bool hasLinks) {
    // Ranks are kept only when there is one for each child; the default empty span therefore keeps
    // none for a folder with children. A child that has ranks makes its folder keep them too,
    // which carries the need up to the root.
    const bool keepsRanks =
        walkRanks.size() == children.size() &&
        (hasLinks || std::any_of(children.begin(), children.end(),
                                 [](const FileNode* child) { return child->m_hasWalkRanks; }));
    // With ranks the list is twice as long: three children take six entries, places in 0 to 2 and
    // ranks in 3 to 5, both in the order of `children`. The list may end up in another chunk than
    // the folder's node, as either can start a new one.
    const quint32 list = placeChildList(keepsRanks ? 2 * children.size() : children.size());
    quint32* places = children.empty() ? nullptr : m_tree.m_chunks.childPlaces(list);
    for (FileNode* child : children)
        *places++ = FileTree::placeOf(*child);
    if (keepsRanks)
        std::copy(walkRanks.begin(), walkRanks.end(), places);
    FileNode* node = place(name, size, modified, inode);
    node->m_isDirectory = true;
    // An empty folder passes the size check with 0 ranks for 0 children, but has no list to read
    // ranks from.
    node->m_hasWalkRanks = keepsRanks && !children.empty();
    node->m_isRestricted = isRestricted;
    node->m_words.childList = {list, quint32(children.size())};
    const quint32 place = FileTree::placeOf(*node);
    for (FileNode* child : children)
        child->m_parent = place;
    const auto largerFirst = [](const FileNode* a, const FileNode* b) { return a->m_size > b->m_size; };
    // Writers on several threads share this flag. Here it is only ever cleared, so the order of
    // their stores does not matter.
    if (!std::is_sorted(children.begin(), children.end(), largerFirst))
        m_tree.m_isSortedBySize.store(false, std::memory_order_relaxed);
    return node;
}

void TreeWriter::addNodelessFiles(const FileNode& folder, qint64 count) {
    // Few folders have any: one lock for each is nothing beside the listing that found them.
    const std::lock_guard lock(m_tree.m_nodelessFilesMutex);
    m_tree.m_nodelessFiles.push_back({FileTree::placeOf(folder), count});
}

// Only marks each node as detached: the nodes and names stay in their chunks, and the writer does
// not reuse the room.
void TreeWriter::discard(FileNode* subtree) {
    std::vector<FileNode*> pending{subtree};
    while (!pending.empty()) {
        FileNode* node = pending.back();
        pending.pop_back();
        node->m_isDetached = true;
        for (FileNode* child : node->children())
            pending.push_back(child);
    }
}

FileNode* TreeWriter::place(QByteArrayView name, quint64 size, OptionalSeconds modified,
                            std::optional<quint64> inodeBeforeName) {
    const qsizetype length = std::min(name.size(), FileNode::MaxNameLength);
    const std::size_t inodeBytes = inodeBeforeName ? sizeof(quint64) : 0;
    // A fresh chunk is not checked again, so one must always have room for a node, the longest
    // name and an inode.
    if (!m_chunk || !fits(std::size_t(length) + inodeBytes))
        takeChunk();
    m_spareEnd -= std::size_t(length);
    char* base = reinterpret_cast<char*>(m_chunk);
    if (length > 0) // an empty view may have no data at all
        std::memcpy(base + m_spareEnd, name.data(), std::size_t(length));
    const std::size_t nameOffset = m_spareEnd;
    if (inodeBeforeName) {
        m_spareEnd -= inodeBytes;
        // Copied as bytes because a name of odd length leaves this spot unaligned.
        std::memcpy(base + m_spareEnd, &*inodeBeforeName, inodeBytes);
    }
    auto* node = new (reinterpret_cast<FileNode*>(m_chunk) + m_chunk->usedSlots) FileNode();
    ++m_chunk->usedSlots;
    node->m_nameOffset = quint32(nameOffset);
    node->m_nameLength = quint32(length);
    node->m_size = size;
    node->m_hasLastModified = modified.has_value();
    node->m_lastModified = modified.value_or(0);
    return node;
}

quint32 TreeWriter::placeChildList(std::size_t count) {
    if (count == 0)
        return 0;
    if (count > LongChildList)
        return m_tree.m_chunks.claimLongChildList(count);
    const std::size_t bytes = count * sizeof(quint32);
    // Room for the list and the slack that aligns it.
    if (!m_chunk || !fits(bytes + alignof(quint32)))
        takeChunk();
    // Rounds down to a multiple of four: with `m_spareEnd` at 1003, three places need 12 bytes,
    // and 991 becomes 988. The check above asked for four bytes more to cover this.
    m_spareEnd = (m_spareEnd - bytes) & ~(alignof(quint32) - 1);
    return ChunkArena::listPlace(
        m_chunk, reinterpret_cast<const quint32*>(reinterpret_cast<char*>(m_chunk) + m_spareEnd));
}

bool TreeWriter::fits(std::size_t bytes) const {
    // Counts one more node slot even when only a child list is placed, so the names and lists
    // never reach into the next node's slot.
    const std::size_t nodesEnd = (std::size_t(m_chunk->usedSlots) + 1) * sizeof(FileNode);
    return nodesEnd + bytes <= m_spareEnd;
}

void TreeWriter::takeChunk() {
    m_chunk = m_tree.m_chunks.claimChunk();
    m_spareEnd = FileNode::ChunkBytes;
}

} // namespace orvane
