#pragma once

#include "FoldedNames.h"
#include "HardLinkShards.h"

#include <QByteArray>

#include <cstddef>
#include <deque>
#include <optional>
#include <vector>

namespace orvane {

class FileNode;
class FileTree;

// Keeps the size of every group of hard links to the same data at one link only, the one whose path
// sorts first in byte order, once a tree is complete: the others' sizes leave their folders, which are
// summed again, and child lists they change are sorted again. Remembers which link carries the size
// of each of the others.
class HardLinkSettlement final {
public:
    explicit HardLinkSettlement(FileTree& tree) : m_tree(tree) {}
    HardLinkSettlement(const HardLinkSettlement&) = delete;
    HardLinkSettlement& operator=(const HardLinkSettlement&) = delete;

    // Settles the walker's `notes` (whose records are places), shard by shard in parallel.
    void settle(HardLinkShards&& notes);
    // The path of the link that carries the size of `node`, when `node` is a link whose size is
    // counted there.
    std::optional<QByteArray> countedAt(const FileNode& node) const;

private:
    class FolderMarks;
    // A hard link whose size is counted at another, by its place.
    struct Explained {
        quint32 node = 0;
        quint32 countedAt = 0; // the node carrying its size
        // When that node stands for the folded files: the carrying file's entry in its shard's names.
        quint32 foldedName = 0;
    };
    // What one shard's settlement explains: ordered by node, in blocks, not one array (it is never
    // copied whole to grow), with the names of the folded files among the links carrying sizes.
    struct SettledShard {
        std::deque<Explained> explained;
        FoldedNames foldedNames;
    };

    // Settles the groups of one shard, gathered in `parts`: their links' sizes leave those links, and
    // the folders above them are marked in `changed`.
    void settleShard(std::vector<HardLinkShards::Part>&& parts, SettledShard& settled, FolderMarks& changed);
    // Sizes the marked folders as the sums of their children again and sorts their child lists, from
    // the deepest up.
    void resum(const FolderMarks& changed);
    // A child of a settled folder as its list is sorted again: its size, its rank in walk order, its
    // place. Sorted as values, away from the nodes; each thread keeps its own buffer of them.
    struct RankedChild {
        quint64 size;
        quint32 rank;
        quint32 place;
    };
    void resumFolder(FileNode* folder, std::vector<RankedChild>& buffer);
    // Sorts a settled folder's child list largest first again, equal sizes in walk order: by the
    // children's `walkRanks` (moved with their places) where the walk left them, else as far as the
    // places tell it.
    void sortSettled(quint32* places, quint32* walkRanks, std::size_t count,
                     std::vector<RankedChild>& buffer) const;

    FileTree& m_tree;
    std::vector<SettledShard> m_settled; // by shard; empty without hard links
};

} // namespace orvane
