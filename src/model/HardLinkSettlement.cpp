#include "HardLinkSettlement.h"

#include "FileNode.h"
#include "FilePath.h"
#include "FileTree.h"
#include "ParallelTasks.h"
#include "PathOrder.h"
#include "SizeSum.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <utility>

namespace orvane {

// One mark per node place, set by several threads at once.
class HardLinkSettlement::FolderMarks final {
public:
    explicit FolderMarks(std::size_t places) : m_words((places + 63) / 64) {}
    // Marks `place`; whether it was marked before.
    bool mark(quint32 place) {
        const quint64 bit = quint64(1) << (place % 64);
        return m_words[place / 64].fetch_or(bit, std::memory_order_relaxed) & bit;
    }
    bool isMarked(quint32 place) const {
        return m_words[place / 64].load(std::memory_order_relaxed) & (quint64(1) << (place % 64));
    }

private:
    std::vector<std::atomic<quint64>> m_words;
};

void HardLinkSettlement::settle(HardLinkShards&& notes) {
    FolderMarks changed(m_tree.m_chunks.chunkCount() << FileNode::Children::PlaceBits);
    m_settled.resize(HardLinkShards::Count);
    ParallelTasks::run(HardLinkShards::Count, [&](std::size_t shard) {
        settleShard(notes.takeShard(shard), m_settled[shard], changed);
    });
    resum(changed);
}

void HardLinkSettlement::settleShard(std::vector<HardLinkShards::Part>&& parts, SettledShard& settled,
                                     FolderMarks& changed) {
    // A note and the part that names its folded file.
    struct Link {
        const HardLinkNote* note;
        const HardLinkShards::Part* part;
        QByteArrayView foldedName() const { return part->foldedName(*note); }
    };
    const auto nodeOf = [&](const Link& link) { return m_tree.nodeAt(link.note->record); };
    // A folded file's path is its folder's and its own name.
    PathOrder order;
    const auto sortsBefore = [&](const Link& a, const Link& b) {
        const FileNode* nodeA = nodeOf(a);
        const FileNode* nodeB = nodeOf(b);
        return order.isBefore(a.note->foldedName == 0 ? nodeA : nodeA->parent(), a.foldedName(),
                              b.note->foldedName == 0 ? nodeB : nodeB->parent(), b.foldedName());
    };
    // Each part in inode order, without the notes of files below a folder dropped after them; then the
    // links of one file's data are taken from the fronts of all parts together.
    using Notes = std::pmr::deque<HardLinkNote>;
    using Cursor = std::pair<Notes::const_iterator, Notes::const_iterator>;
    std::vector<Cursor> cursors;
    for (const HardLinkShards::Part& part : parts) {
        Notes& notes = part.notes();
        std::erase_if(notes,
                      [&](const HardLinkNote& note) { return m_tree.nodeAt(note.record)->m_isDetached; });
        std::sort(notes.begin(), notes.end(),
                  [](const HardLinkNote& a, const HardLinkNote& b) { return a.inode < b.inode; });
        cursors.emplace_back(notes.cbegin(), notes.cend());
    }
    std::vector<Link> group;
    for (;;) {
        group.clear();
        std::optional<quint64> inode;
        for (const Cursor& cursor : cursors) {
            if (cursor.first != cursor.second && (!inode || cursor.first->inode < *inode))
                inode = cursor.first->inode;
        }
        if (!inode)
            break;
        for (std::size_t i = 0; i < cursors.size(); ++i) {
            auto& [next, end] = cursors[i];
            // A note without an inode stands alone.
            while (next != end && next->inode == *inode && (*inode != 0 || group.empty()))
                group.push_back({&*next++, &parts[i]});
        }
        const Link* carrier = &group.front();
        for (const Link& link : group) {
            if (sortsBefore(link, *carrier))
                carrier = &link;
        }
        // The carrier's name, for links that say where they are counted, when it is folded.
        quint32 carrierName = 0;
        for (const Link& link : group) {
            FileNode* node = nodeOf(link);
            const bool isFolded = link.note->foldedName != 0;
            // A file's own node counts only that file, and only its own note changes it; an "other
            // files" node is changed by the notes of other shards too.
            const quint64 counted = isFolded ? link.part->foldedCounted(*link.note) : node->m_size;
            if (&link == carrier)
                continue;
            if (counted != 0) {
                // Other shards' notes may change the same "other files" node at the same time.
                std::atomic_ref<quint64> size(node->m_size);
                quint64 before = size.load(std::memory_order_relaxed);
                while (!size.compare_exchange_weak(before, SizeSum::subtract(before, counted),
                                                   std::memory_order_relaxed)) {
                }
                // Its folders are summed again; above one marked already, so is everything.
                for (const FileNode* above = node->parent();
                     above && !changed.mark(FileTree::placeOf(*above)); above = above->parent()) {
                }
            }
            if (isFolded)
                continue;
            if (carrier->note->foldedName != 0 && carrierName == 0)
                carrierName = settled.foldedNames.add(carrier->foldedName(), 0);
            settled.explained.push_back({link.note->record, carrier->note->record, carrierName});
        }
    }
    std::sort(settled.explained.begin(), settled.explained.end(),
              [](const Explained& a, const Explained& b) { return a.node < b.node; });
}

void HardLinkSettlement::resum(const FolderMarks& changed) {
    if (!changed.isMarked(FileTree::placeOf(*m_tree.root())))
        return;
    const auto forEachMarkedSubfolder = [&](const FileNode* folder, auto visit) {
        for (FileNode* child : folder->children()) {
            if (child->m_isDirectory && changed.isMarked(FileTree::placeOf(*child)))
                visit(child);
        }
    };
    // The marked folders level by level from the root, until a level has enough of them to share out.
    const std::size_t enough = 4 * std::size_t(ParallelTasks::processorCount());
    std::vector<std::vector<FileNode*>> levels{{m_tree.root()}};
    while (levels.back().size() < enough) {
        std::vector<FileNode*> next;
        for (const FileNode* folder : levels.back())
            forEachMarkedSubfolder(folder, [&](FileNode* subfolder) { next.push_back(subfolder); });
        if (next.empty())
            break;
        levels.push_back(std::move(next));
    }
    // The last level's subtrees in parallel, each from its deepest folders up.
    const std::vector<FileNode*>& deepest = levels.back();
    ParallelTasks::run(deepest.size(), [&](std::size_t i) {
        // A folder is summed once its marked subfolders are (the second time it is met).
        std::vector<std::pair<FileNode*, bool>> pending{{deepest[i], false}};
        std::vector<RankedChild> buffer;
        while (!pending.empty()) {
            auto& [folder, isExpanded] = pending.back();
            if (isExpanded) {
                resumFolder(folder, buffer);
                pending.pop_back();
                continue;
            }
            isExpanded = true;
            forEachMarkedSubfolder(folder,
                                   [&](FileNode* subfolder) { pending.emplace_back(subfolder, false); });
        }
    });
    // Then the levels above it, from the deepest up.
    std::vector<RankedChild> buffer;
    for (auto level = std::next(levels.rbegin()); level != levels.rend(); ++level) {
        for (FileNode* folder : *level)
            resumFolder(folder, buffer);
    }
}

void HardLinkSettlement::resumFolder(FileNode* folder, std::vector<RankedChild>& buffer) {
    const FileNode::ChildList list = folder->childList();
    quint32* places = m_tree.m_chunks.childPlaces(list.place);
    quint32* end = places + list.count;
    quint64 size = 0;
    for (const quint32* place = places; place != end; ++place)
        size = SizeSum::add(size, m_tree.nodeAt(*place)->m_size);
    folder->m_size = size;
    quint32* walkRanks = folder->hasWalkRanks() ? end : nullptr; // they follow the places
    sortSettled(places, walkRanks, list.count, buffer);
}

void HardLinkSettlement::sortSettled(quint32* places, quint32* walkRanks, std::size_t count,
                                     std::vector<RankedChild>& buffer) const {
    if (walkRanks) {
        buffer.clear();
        for (std::size_t i = 0; i < count; ++i)
            buffer.push_back({m_tree.nodeAt(places[i])->m_size, walkRanks[i], places[i]});
        std::sort(buffer.begin(), buffer.end(), [](const RankedChild& a, const RankedChild& b) {
            return a.size != b.size ? a.size > b.size : a.rank < b.rank;
        });
        for (std::size_t i = 0; i < count; ++i) {
            walkRanks[i] = buffer[i].rank;
            places[i] = buffer[i].place;
        }
        return;
    }
    const auto largerFirst = [this](quint32 a, quint32 b) {
        return m_tree.nodeAt(a)->m_size > m_tree.nodeAt(b)->m_size;
    };
    // Without ranks (a folder written without them): the list is largest first by the sizes
    // before settling, which puts a link that lost its size ahead of files of its new size listed before
    // it. A folder's files and its other-files node were written in listing order, so among equal sizes
    // their places restore it; folders keep their slots.
    std::stable_sort(places, places + count, largerFirst);
    std::vector<quint32> files;
    for (std::size_t run = 0; run < count;) {
        const quint64 size = m_tree.nodeAt(places[run])->m_size;
        std::size_t end = run;
        files.clear();
        for (; end < count && m_tree.nodeAt(places[end])->m_size == size; ++end) {
            if (!m_tree.nodeAt(places[end])->m_isDirectory)
                files.push_back(places[end]);
        }
        std::sort(files.begin(), files.end());
        auto next = files.begin();
        for (std::size_t slot = run; slot < end; ++slot) {
            if (!m_tree.nodeAt(places[slot])->m_isDirectory)
                places[slot] = *next++;
        }
        run = end;
    }
}

std::optional<QByteArray> HardLinkSettlement::countedAt(const FileNode& node) const {
    const quint32 place = FileTree::placeOf(node);
    for (const SettledShard& settled : m_settled) {
        const auto found =
            std::lower_bound(settled.explained.begin(), settled.explained.end(), place,
                             [](const Explained& entry, quint32 at) { return entry.node < at; });
        if (found == settled.explained.end() || found->node != place)
            continue;
        const FileNode& carrier = *m_tree.nodeAt(found->countedAt);
        return found->foldedName == 0
                   ? carrier.path()
                   : FilePath::join(carrier.parent()->path(), settled.foldedNames.name(found->foldedName));
    }
    return std::nullopt;
}

} // namespace orvane
