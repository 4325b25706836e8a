#include "SubtreeCountCache.h"

#include "model/FileNode.h"

namespace orvane {

SubtreeCountCache::Counts SubtreeCountCache::counts(const FileNode& node) {
    if (&node.tree() != m_tree) {
        m_counts.clear();
        m_tree = &node.tree();
    }
    const auto found = m_counts.constFind(node.id());
    if (found != m_counts.constEnd())
        return *found;
    const Counts counts{node.fileCount(), node.directoryCount()};
    m_counts.insert(node.id(), counts);
    return counts;
}

} // namespace orvane
