/*
 * Orders two paths by walking both parent chains up to the root, skipping the nodes they share and
 * comparing the remaining names byte by byte. The chains and tails are members refilled by each
 * comparison, so their memory is reused.
 */
#include "PathOrder.h"

#include "FileNode.h"

#include <algorithm>

namespace orvane {

bool PathOrder::isBefore(const FileNode* a, QByteArrayView aLeaf, const FileNode* b, QByteArrayView bLeaf) {
    chainOf(a, m_chainA);
    chainOf(b, m_chainB);
    std::size_t shared = 0;
    while (shared < m_chainA.size() && shared < m_chainB.size() && m_chainA[shared] == m_chainB[shared])
        ++shared;
    m_tailA.reset(m_chainA, shared, aLeaf);
    m_tailB.reset(m_chainB, shared, bLeaf);
    for (;;) {
        const int byteA = m_tailA.next();
        const int byteB = m_tailB.next();
        // An ended path gives -1, below every byte: "a" sorts before "a/b", while "a.b" sorts
        // before "a/b" because '.' is 46 and '/' 47.
        if (byteA != byteB)
            return byteA < byteB;
        // Both ended together, so the paths are equal and neither is before the other.
        if (byteA < 0)
            return false;
    }
}

void PathOrder::chainOf(const FileNode* node, std::vector<const FileNode*>& chain) {
    chain.clear();
    for (; node; node = node->parent())
        chain.push_back(node);
    std::reverse(chain.begin(), chain.end());
}

void PathOrder::Tail::reset(const std::vector<const FileNode*>& chain, std::size_t shared,
                            QByteArrayView leaf) {
    m_parts.clear();
    for (std::size_t i = shared; i < chain.size(); ++i)
        m_parts.push_back(chain[i]->nameView());
    if (!leaf.isEmpty())
        m_parts.push_back(leaf);
    m_part = 0;
    m_offset = 0;
}

} // namespace orvane
