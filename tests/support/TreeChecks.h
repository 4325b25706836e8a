#pragma once

#include "model/FileNode.h"

#include <vector>

namespace orvane::test {

// The first folder at or below `root` whose size is not the sum of its children's, or nullptr.
inline const FileNode* folderNotAddingUp(const FileNode& root) {
    std::vector<const FileNode*> pending{&root};
    while (!pending.empty()) {
        const FileNode* node = pending.back();
        pending.pop_back();
        quint64 sum = 0;
        for (const FileNode* child : node->children()) {
            sum += child->size();
            pending.push_back(child);
        }
        if (node->isDirectory() && sum != node->size())
            return node;
    }
    return nullptr;
}

} // namespace orvane::test
