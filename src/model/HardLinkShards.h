#pragma once

#include "DirectoryNotebook.h"
#include "FoldedNames.h"

#include <array>
#include <cstddef>
#include <deque>
#include <memory>
#include <memory_resource>
#include <vector>

namespace orvane {

// The hard-link notes of one walk, split by inode into shards: every link of one file's data falls in the
// same shard, so that completing the tree settles the shards apart, each on a thread of its own. Each
// walker thread gathers its own; merging them hands their parts over without copying a note.
class HardLinkShards final {
public:
    static constexpr int ShardBits = 6;
    static constexpr std::size_t Count = std::size_t(1) << ShardBits;

    // What one gatherer (a walker thread) keeps for all its shards: the region its notes lie in and
    // the names of their folded files, so that they grow as one and not each shard's apart.
    struct Gatherer {
        std::pmr::monotonic_buffer_resource region;
        FoldedNames foldedNames;
    };
    // The notes one gatherer put in one shard.
    class Part {
    public:
        explicit Part(Gatherer& gatherer)
            : m_notes(std::make_unique<std::pmr::deque<HardLinkNote>>(&gatherer.region)),
              m_gatherer(&gatherer) {}

        std::pmr::deque<HardLinkNote>& notes() const { return *m_notes; }
        QByteArrayView foldedName(const HardLinkNote& note) const {
            return m_gatherer->foldedNames.name(note.foldedName);
        }
        quint64 foldedCounted(const HardLinkNote& note) const {
            return m_gatherer->foldedNames.counted(note.foldedName);
        }
        bool isGatheredBy(const Gatherer& gatherer) const { return m_gatherer == &gatherer; }

    private:
        // Behind a pointer: a part moves without copying its notes out of the region.
        std::unique_ptr<std::pmr::deque<HardLinkNote>> m_notes;
        const Gatherer* m_gatherer;
    };

    HardLinkShards() = default;
    HardLinkShards(const HardLinkShards& other);
    HardLinkShards& operator=(const HardLinkShards&) = delete;
    HardLinkShards(HardLinkShards&&) noexcept = default;
    HardLinkShards& operator=(HardLinkShards&&) noexcept = default;

    // Adds a list's notes, each to the shard of its inode.
    void add(const DirectoryNotebook& notes);
    // Takes over the notes of `other`.
    void append(HardLinkShards&& other);
    bool isEmpty() const;
    // Calls `visit(note, part)` for every note, shard by shard, with the part that names its folded file.
    template <typename Visit> void forEachNote(Visit visit) const {
        for (const std::vector<Part>& parts : m_parts) {
            for (const Part& part : parts) {
                for (const HardLinkNote& note : part.notes())
                    visit(note, part);
            }
        }
    }
    // The notes of shard `shard`, in the parts their gatherers left; the shard is left empty. The
    // parts' notes live as long as these shards.
    std::vector<Part> takeShard(std::size_t shard);

private:
    static std::size_t shardOf(quint64 inode);
    void add(const HardLinkNote& note, QByteArrayView foldedName, quint64 foldedCounted);

    // Its own the last, those taken over before it; declared before the parts, which go first.
    std::vector<std::unique_ptr<Gatherer>> m_gatherers;
    std::array<std::vector<Part>, Count> m_parts;
};

} // namespace orvane
