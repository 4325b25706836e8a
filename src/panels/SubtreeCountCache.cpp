#include "SubtreeCountCache.h"

#include "model/FileNode.h"
#include "model/FileTree.h"

#include <vector>

namespace orvane {

SubtreeCountCache::Counts SubtreeCountCache::counts(const FileNode& node) {
    if (&node.tree() != m_tree) {
        m_counts.clear();
        m_tree = &node.tree();
    }
    const auto found = m_counts.constFind(node.id());
    if (found != m_counts.constEnd())
        return *found;
    // A whole tree's counts are known without a walk.
    if (&node == node.tree().root())
        return Counts{node.fileCount(), node.directoryCount()};
    // One walk for both counts: a folder counts as a folder (itself included), anything else as the
    // files it stands for.
    Counts counts;
    std::vector<const FileNode*> pending{&node};
    while (!pending.empty()) {
        const FileNode* visited = pending.back();
        pending.pop_back();
        counts.folders += visited->isDirectory() ? 1 : 0;
        counts.files += visited->filesStoodFor();
        for (const FileNode* child : visited->children())
            pending.push_back(child);
    }
    m_counts.insert(node.id(), counts);
    return counts;
}

} // namespace orvane
