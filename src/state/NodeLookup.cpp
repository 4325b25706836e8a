/*
 * Answers identifier lookups for one subtree by asking the tree that holds the node and then, when
 * the subtree is not the whole tree, climbing the parent links to test membership.
 */
#include "NodeLookup.h"

#include "model/FileNode.h"
#include "model/FileTree.h"

#include <vector>

namespace orvane {

NodeLookup::NodeLookup(FileNode* from) : m_from(from) {
    if (!from)
        return;
    if (from == from->tree().root()) {
        m_size = from->tree().nodeCount();
        return;
    }
    std::vector<const FileNode*> pending{from};
    while (!pending.empty()) {
        const FileNode* node = pending.back();
        pending.pop_back();
        ++m_size;
        for (const FileNode* child : node->children())
            pending.push_back(child);
    }
}

FileNode* NodeLookup::find(const QUuid& id) const {
    if (!m_from)
        return nullptr;
    FileNode* node = m_from->tree().nodeOf(id);
    if (!node || m_from == m_from->tree().root())
        return node;
    // The tree resolves identifiers outside the subtree too; the climb from such a node runs past
    // the root without meeting m_from.
    for (const FileNode* above = node; above; above = above->parent()) {
        if (above == m_from)
            return node;
    }
    return nullptr;
}

} // namespace orvane
