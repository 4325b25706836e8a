/*
 * Maps memory straight from the system, cuts it into aligned chunks and registers each one in a
 * table under a number, so nodes and child lists can be named by 32-bit places instead of
 * pointers. Both claiming methods end in addChunk, which writes the header and the table entry
 * while they hold the mutex. Places are packed and unpacked by plain shifts, without a lock.
 */
#include "ChunkArena.h"

#include <sys/mman.h>

#include <algorithm>
#include <iterator>
#include <new>
#include <type_traits>

namespace orvane {

namespace {

// Chunks are carved from mapped regions, the first small (most trees are), later ones larger.
constexpr std::size_t FirstRegionBytes = 4 * FileNode::ChunkBytes;
constexpr std::size_t LargestRegionBytes = 32 * 1024 * 1024;

// `bytes` of fresh memory aligned to a chunk's size.
char* mapAligned(std::size_t bytes) {
    // Up to one chunk extra is mapped, since mmap aligns only to pages. A start 0x1000 past a
    // boundary gives up 0x3f000 bytes in front and 0x1000 behind; an aligned start gives up the
    // whole slack behind.
    const std::size_t slack = FileNode::ChunkBytes;
    void* mapped = mmap(nullptr, bytes + slack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<quintptr>(mapped);
    const quintptr aligned = (start + slack - 1) & ~quintptr(slack - 1);
    if (aligned != start)
        munmap(mapped, aligned - start);
    if (const std::size_t tail = start + slack - aligned)
        munmap(reinterpret_cast<void*>(aligned + bytes), tail);
    return reinterpret_cast<char*>(aligned);
}

} // namespace

// Chunks are filled by constructing nodes in place; nodes need no destruction.
static_assert(std::is_trivially_destructible_v<FileNode>);

ChunkArena::ChunkArena(FileTree* tree) : m_tree(tree) {
    // Address space only: the table's pages are touched as chunks are added.
    void* table = mmap(nullptr, MaxChunks * sizeof(FileNode*), PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (table == MAP_FAILED)
        throw std::bad_alloc();
    m_chunkTable = static_cast<FileNode**>(table);
}

ChunkArena::~ChunkArena() {
    for (const Region& region : m_regions)
        munmap(region.base, region.bytes);
    munmap(m_chunkTable, MaxChunks * sizeof(FileNode*));
}

ChunkArena::ChunkHeader* ChunkArena::claimChunk() {
    const std::lock_guard lock(m_mutex);
    // Region sizes are whole multiples of a chunk, so a region fills up exactly and this equality
    // suffices. Sizes double from 1 MiB up to 32 MiB.
    if (m_regions.empty() || m_regions.back().used == m_regions.back().bytes) {
        const std::size_t bytes =
            m_regions.empty() ? FirstRegionBytes : std::min(2 * m_regions.back().bytes, LargestRegionBytes);
        m_regions.push_back({mapAligned(bytes), bytes, 0});
        m_mappedBytes += bytes;
    }
    Region& region = m_regions.back();
    char* base = region.base + region.used;
    region.used += FileNode::ChunkBytes;
    return addChunk(base);
}

// The caller holds m_mutex. The limit keeps an index within the upper 16 bits of a list's place.
ChunkArena::ChunkHeader* ChunkArena::addChunk(char* base) {
    if (m_chunkCount == MaxChunks)
        throw std::bad_alloc();
    auto* chunk = new (base) ChunkHeader{m_tree, quint32(m_chunkCount)};
    m_chunkTable[m_chunkCount++] = reinterpret_cast<FileNode*>(base);
    return chunk;
}

quint32 ChunkArena::claimLongChildList(std::size_t count) {
    const std::size_t chunk = FileNode::ChunkBytes;
    // Rounded up to whole chunks: 100000 places need 400040 bytes with a 40-byte first slot, so
    // two chunks, 524288 bytes. The block still takes one table entry, and its usedSlots stays 1,
    // so forEachSlot finds no nodes in it.
    const std::size_t bytes = (sizeof(FileNode) + count * sizeof(quint32) + chunk - 1) / chunk * chunk;
    char* base = mapAligned(bytes);
    const std::lock_guard lock(m_mutex);
    // Listed before the chunks' current region, which stays the last.
    m_regions.insert(m_regions.empty() ? m_regions.end() : std::prev(m_regions.end()), {base, bytes, bytes});
    m_mappedBytes += bytes;
    const ChunkHeader* header = addChunk(base);
    return listPlace(header, reinterpret_cast<const quint32*>(base + sizeof(FileNode)));
}

quint32 ChunkArena::listPlace(const ChunkHeader* chunk, const quint32* list) {
    const auto offset = quint32(reinterpret_cast<const char*>(list) - reinterpret_cast<const char*>(chunk));
    // A list 40 bytes into chunk 3 gets 3 << 16 | 10.
    return chunk->index << ListOffsetBits | offset / quint32(sizeof(quint32));
}

quint32 ChunkArena::placeOf(const FileNode& node) {
    const auto* chunk = reinterpret_cast<const ChunkHeader*>(node.chunkBase());
    const auto slot = quint32(&node - reinterpret_cast<const FileNode*>(chunk));
    return chunk->index << FileNode::Children::PlaceBits | slot;
}

bool ChunkArena::isWrittenSlot(quint32 place) const {
    const std::size_t chunk = place >> FileNode::Children::PlaceBits;
    // Slot 0 holds the chunk's header, never a node.
    const quint32 slot = place & ((1u << FileNode::Children::PlaceBits) - 1);
    return chunk < m_chunkCount && slot != 0 &&
           slot < reinterpret_cast<const ChunkHeader*>(m_chunkTable[chunk])->usedSlots;
}

} // namespace orvane
