/*
 * Spreads size notes over shards by a hash of the inode, so notes with equal inodes always meet in
 * one shard. `add` copies notes in, `append` moves whole parts across, and `takeShard` hands a
 * shard out.
 */
#include "SizeNoteShards.h"

#include <utility>

namespace orvane {

void SizeNoteShards::add(const SizeNoteList& notes) {
    for (const SizeNote& note : notes.notes()) {
        std::vector<SizeNoteList>& parts = m_parts[shardOf(note.inode)];
        if (parts.empty())
            parts.emplace_back();
        // The name is added again because `foldedName` counts within its own list's names; the
        // list adding it sets a new value.
        parts.back().add(note, notes.foldedName(note), notes.foldedCounted(note));
    }
}

void SizeNoteShards::append(SizeNoteShards&& other) {
    for (std::size_t shard = 0; shard < Count; ++shard) {
        for (SizeNoteList& part : other.m_parts[shard])
            m_parts[shard].push_back(std::move(part));
        other.m_parts[shard].clear();
    }
}

bool SizeNoteShards::isEmpty() const {
    for (const std::vector<SizeNoteList>& parts : m_parts) {
        for (const SizeNoteList& part : parts) {
            if (!part.isEmpty())
                return false;
        }
    }
    return true;
}

std::vector<SizeNoteList> SizeNoteShards::takeShard(std::size_t shard) {
    return std::exchange(m_parts[shard], {});
}

// The top six bits of the wrapped product pick the shard: inode 1 goes to shard 39, inode 2 to 15,
// and inode 0 always to 0.
std::size_t SizeNoteShards::shardOf(quint64 inode) {
    // Neighbouring inodes (a folder's files) spread over all shards.
    return std::size_t((inode * 0x9e3779b97f4a7c15ull) >> (64 - ShardBits));
}

} // namespace orvane
