#pragma once

#include <QUuid>

#include <vector>

namespace orvane {

class FileNode;

// Every node of a subtree by its identifier: an open-addressing table of the nodes' positions in their
// tree's node array, rebuilt in one pass over the subtree. A million nodes take one 8 MiB table and no
// allocation per node, where a QHash takes several times as long. Node identifiers are unique (128
// random bits each), so inserting never compares them; only a look-up does. The table refers into the
// tree without keeping it alive: its owner does that.
class NodeLookup final {
public:
    // Indexes `from` and every node below it; an empty table for nullptr.
    explicit NodeLookup(FileNode* from = nullptr);

    FileNode* find(const QUuid& id) const;
    qsizetype size() const { return m_size; }
    // What the table takes in memory.
    std::size_t memoryBytes() const { return m_slots.size() * sizeof(quint32); }

private:
    std::size_t slotOf(const QUuid& id) const;

    FileNode* m_nodes = nullptr; // the tree's node array
    // 1 + a node's position in the array (32 bits hold the positions of any tree that fits in memory),
    // 0 for a free slot. A power of two in size and at most half full.
    std::vector<quint32> m_slots;
    int m_shift = 64;
    qsizetype m_size = 0;
};

} // namespace orvane
