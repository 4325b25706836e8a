#include "NodeLookup.h"

#include "model/FileNode.h"
#include "model/FileTree.h"

#include <algorithm>
#include <bit>

namespace orvane {

NodeLookup::NodeLookup(FileNode* from) {
    if (!from)
        return;
    // Sized for the whole tree, an upper bound for any subtree of it, so the table never grows.
    const std::size_t capacity = std::bit_ceil(std::size_t(2 * from->tree().nodeCount()));
    m_nodes = from->tree().root();
    m_slots.assign(capacity, 0);
    m_shift = 64 - std::countr_zero(capacity);
    const std::size_t mask = capacity - 1;

    const auto insert = [&](FileNode* node, std::size_t slot) {
        while (m_slots[slot])
            slot = (slot + 1) & mask;
        m_slots[slot] = quint32(node - m_nodes) + 1;
        ++m_size;
    };
    // Inserts `count` nodes, nodeAt(0) to nodeAt(count - 1), working out and fetching their slots a
    // batch at a time, so that the cache misses of a batch overlap instead of following one another.
    const auto insertAll = [&](std::size_t count, auto nodeAt) {
        constexpr std::size_t Batch = 16;
        std::size_t slots[Batch];
        for (std::size_t first = 0; first < count; first += Batch) {
            const std::size_t batch = std::min(Batch, count - first);
            for (std::size_t i = 0; i < batch; ++i) {
                slots[i] = slotOf(nodeAt(first + i)->id());
                __builtin_prefetch(&m_slots[slots[i]], 1);
            }
            for (std::size_t i = 0; i < batch; ++i)
                insert(nodeAt(first + i), slots[i]);
        }
    };
    if (from == m_nodes) {
        // The whole tree: its node array, front to back.
        insertAll(std::size_t(from->tree().nodeCount()), [this](std::size_t i) { return m_nodes + i; });
        return;
    }
    insert(from, slotOf(from->id()));
    // A folder's children lie next to each other.
    std::vector<FileNode*> pending{from};
    while (!pending.empty()) {
        const auto children = pending.back()->children();
        pending.pop_back();
        insertAll(children.size(), [children](std::size_t i) { return children[i]; });
        for (FileNode* child : children) {
            if (!child->children().empty())
                pending.push_back(child);
        }
    }
}

FileNode* NodeLookup::find(const QUuid& id) const {
    if (m_slots.empty())
        return nullptr;
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t slot = slotOf(id); m_slots[slot]; slot = (slot + 1) & mask) {
        FileNode* node = m_nodes + (m_slots[slot] - 1);
        if (node->id() == id)
            return node;
    }
    return nullptr;
}

std::size_t NodeLookup::slotOf(const QUuid& id) const {
    // Fibonacci hashing of the identifier's first 64 bits: random in generated identifiers, and
    // spread by the multiplication for any others.
    const quint64 bits = quint64(id.data1) << 32 | quint64(id.data2) << 16 | id.data3;
    return std::size_t((bits * 0x9E3779B97F4A7C15ull) >> m_shift);
}

} // namespace orvane
