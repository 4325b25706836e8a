/*
 * Sorts hard-link notes by inode into a fixed set of shards, so that equal inodes meet in one
 * shard whichever notebook they came from. New notes go to the last gatherer, made at the first
 * note, and to the last part of their shard. Merging moves gatherers and parts together, because a
 * part points at the gatherer that holds its notes and names.
 */
#include "HardLinkShards.h"

#include <iterator>
#include <utility>

namespace orvane {

// Gathers the notes afresh under one gatherer of this object, since the other's parts point into
// its own regions.
HardLinkShards::HardLinkShards(const HardLinkShards& other) {
    for (const std::vector<Part>& parts : other.m_parts) {
        for (const Part& part : parts) {
            for (const HardLinkNote& note : part.notes())
                add(note, part.foldedName(note), part.foldedCounted(note));
        }
    }
}

void HardLinkShards::add(const DirectoryNotebook& notes) {
    for (const HardLinkNote& note : notes.notes())
        add(note, notes.foldedName(note), notes.foldedCounted(note));
}

void HardLinkShards::add(const HardLinkNote& note, QByteArrayView foldedName, quint64 foldedCounted) {
    if (m_gatherers.empty())
        m_gatherers.push_back(std::make_unique<Gatherer>());
    Gatherer& own = *m_gatherers.back();
    std::vector<Part>& parts = m_parts[shardOf(note.inode)];
    // The own part is the last: parts taken over from others come before it.
    if (parts.empty() || !parts.back().isGatheredBy(own))
        parts.emplace_back(own);
    HardLinkNote kept = note;
    // The index holds only within one gatherer's names, so a copied note gets a new one here; 0
    // marks a note without a folded name.
    kept.foldedName = foldedName.isEmpty() ? 0 : own.foldedNames.add(foldedName, foldedCounted);
    parts.back().notes().push_back(kept);
}

void HardLinkShards::append(HardLinkShards&& other) {
    // This object's gatherer has to stay at the back, where add() looks for it; with none yet, the
    // last one taken over becomes its own.
    m_gatherers.insert(m_gatherers.empty() ? m_gatherers.end() : std::prev(m_gatherers.end()),
                       std::make_move_iterator(other.m_gatherers.begin()),
                       std::make_move_iterator(other.m_gatherers.end()));
    other.m_gatherers.clear();
    for (std::size_t shard = 0; shard < Count; ++shard) {
        std::vector<Part>& parts = m_parts[shard];
        std::vector<Part>& taken = other.m_parts[shard];
        parts.insert(parts.begin(), std::make_move_iterator(taken.begin()),
                     std::make_move_iterator(taken.end()));
        taken.clear();
    }
}

bool HardLinkShards::isEmpty() const {
    for (const std::vector<Part>& parts : m_parts) {
        for (const Part& part : parts) {
            if (!part.notes().empty())
                return false;
        }
    }
    return true;
}

std::vector<HardLinkShards::Part> HardLinkShards::takeShard(std::size_t shard) {
    // The gatherers stay behind in m_gatherers, still holding the memory of the returned notes.
    return std::exchange(m_parts[shard], {});
}

// The product wraps at 64 bits and its top ShardBits bits are the shard: inode 1 gives 39, inode 2
// gives 15.
std::size_t HardLinkShards::shardOf(quint64 inode) {
    // Neighbouring inodes (a folder's files) spread over all shards.
    return std::size_t((inode * 0x9e3779b97f4a7c15ull) >> (64 - ShardBits));
}

} // namespace orvane
