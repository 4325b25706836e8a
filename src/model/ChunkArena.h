#pragma once

#include "FileNode.h"

#include <QtGlobal>

#include <cstddef>
#include <mutex>
#include <vector>

namespace orvane {

// The storage of one tree's nodes: chunk-aligned chunks carved from mapped regions, a table of every
// chunk by index, and blocks of their own for child lists too long for a chunk's spare room. A node's
// place (its chunk's index and its slot there) and a child list's place are read through the table.
// Chunks and blocks are claimed from any thread; all of it is unmapped with the arena.
class ChunkArena final {
public:
    // The first slot of every chunk; the tree comes first (see FileNode::tree).
    struct ChunkHeader {
        FileTree* tree = nullptr;
        quint32 index = 0;
        quint32 usedSlots = 1; // the header's own slot and the nodes written after it
    };
    static_assert(sizeof(ChunkHeader) <= sizeof(FileNode));

    // Storage whose chunks name `tree` as theirs.
    explicit ChunkArena(FileTree* tree);
    ChunkArena(const ChunkArena&) = delete;
    ChunkArena& operator=(const ChunkArena&) = delete;
    ~ChunkArena();

    // A fresh chunk; any thread.
    ChunkHeader* claimChunk();
    // A child list of `count` places in a chunk-aligned block of its own that starts with a header like
    // a chunk's; any thread. Returns the list's place.
    quint32 claimLongChildList(std::size_t count);
    // The place of the child list at `list` in the chunk `chunk`, and back.
    static quint32 listPlace(const ChunkHeader* chunk, const quint32* list);
    quint32* childPlaces(quint32 listPlace) const {
        return reinterpret_cast<quint32*>(m_chunkTable[listPlace >> ListOffsetBits]) +
               (listPlace & ((1u << ListOffsetBits) - 1));
    }

    // A node's place: a number unique within its tree, from the node's chunk and its slot there.
    static quint32 placeOf(const FileNode& node);
    // The node at `place` (which must be one).
    FileNode* nodeAt(quint32 place) const { return FileNode::Children::nodeAt(m_chunkTable, place); }
    // Whether `place` is a slot a node was written to.
    bool isWrittenSlot(quint32 place) const;
    // Calls `visit(node)` for every node written to chunks [first, last), chunk by chunk.
    template <typename Visit> void forEachSlot(std::size_t first, std::size_t last, Visit visit) const {
        for (std::size_t i = first; i < last; ++i) {
            FileNode* nodes = m_chunkTable[i];
            const quint32 used = reinterpret_cast<const ChunkHeader*>(nodes)->usedSlots;
            for (quint32 slot = 1; slot < used; ++slot)
                visit(&nodes[slot]);
        }
    }

    FileNode* const* chunkTable() const { return m_chunkTable; }
    // Chunks and blocks so far; complete once no writer runs.
    std::size_t chunkCount() const { return m_chunkCount; }
    std::size_t mappedBytes() const { return m_mappedBytes; }

private:
    // A child list's place: its chunk's index, and where it starts there in units of a place.
    static constexpr int ListOffsetBits = 16;
    static_assert(FileNode::ChunkBytes / sizeof(quint32) <= (1u << ListOffsetBits));
    // Places have room for this many chunks: 16 GiB of them.
    static constexpr std::size_t MaxChunks = std::size_t(1) << (32 - ListOffsetBits);
    static_assert(32 - FileNode::Children::PlaceBits >= 32 - ListOffsetBits);

    // Mapped regions, carved into chunks; guarded by m_mutex while writers run.
    struct Region {
        char* base = nullptr;
        std::size_t bytes = 0;
        std::size_t used = 0;
    };
    ChunkHeader* addChunk(char* base);

    FileTree* m_tree;
    std::mutex m_mutex;
    std::vector<Region> m_regions;
    // Every chunk by index, reserved for MaxChunks at once so that it never moves: writers read it
    // while others add to it. Entries are written under m_mutex.
    FileNode** m_chunkTable = nullptr;
    std::size_t m_chunkCount = 0;
    std::size_t m_mappedBytes = 0;
};

} // namespace orvane
