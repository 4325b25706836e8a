#pragma once

#include "SizeNoteList.h"

#include <array>
#include <cstddef>
#include <vector>

namespace orvane {

// The size notes of one walk, split by inode into shards: every link of one file's data falls in the
// same shard, so that completing the tree settles the shards apart, each on a thread of its own. Each
// walker thread gathers its own; merging them hands their parts over without copying a note.
class SizeNoteShards final {
public:
    static constexpr int ShardBits = 6;
    static constexpr std::size_t Count = std::size_t(1) << ShardBits;

    // Adds a list's notes, each to the shard of its inode.
    void add(const SizeNoteList& notes);
    // Takes over the notes of `other`.
    void append(SizeNoteShards&& other);
    bool isEmpty() const;
    // The notes of shard `shard`, in the parts the threads gathered; the shard is left empty.
    std::vector<SizeNoteList> takeShard(std::size_t shard);

private:
    static std::size_t shardOf(quint64 inode);

    std::array<std::vector<SizeNoteList>, Count> m_parts;
};

} // namespace orvane
