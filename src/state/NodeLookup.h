#pragma once

#include <QUuid>

#include <vector>

namespace orvane {

class FileNode;

// Every node of a subtree by its identifier: an open-addressing table of positions in the tree's node
// array (a million nodes, one 8 MiB table). It does not keep the tree alive: its owner does.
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
