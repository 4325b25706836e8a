#pragma once

#include "TransferNode.h"
#include "model/FileNode.h"

#include <QByteArray>
#include <QColor>

#include <vector>

namespace orvane::test {

// Small size trees for tests, built the way a finished scan builds them. Only the root's path is
// given: the other paths follow from the parent chain.

inline TransferNode fileRecord(const QByteArray& name, quint64 size) {
    return TransferNode(name, false, size);
}

// A folder whose size is the sum of its children's.
inline TransferNode folderRecord(const QByteArray& name, std::vector<TransferNode> children = {}) {
    quint64 size = 0;
    for (const TransferNode& child : children)
        size += child.size;
    return TransferNode(name, true, size, std::move(children));
}

// The node standing for `count` small files of a folder.
inline TransferNode consolidatedRecord(int count, quint64 size) {
    TransferNode node(QByteArray::number(count) + " other files", false, size);
    node.isConsolidated = true;
    node.foldedFiles = quint32(count);
    return node;
}

// A folder of `folders` folders of `filesEach` one-byte files: many nodes, made fast.
inline TransferNode wideFolderRecord(const QByteArray& name, int folders, int filesEach) {
    std::vector<TransferNode> children;
    for (int folder = 0; folder < folders; ++folder) {
        std::vector<TransferNode> files;
        for (int file = 0; file < filesEach; ++file)
            files.push_back(fileRecord("f" + QByteArray::number(file), 1));
        children.push_back(folderRecord("d" + QByteArray::number(folder), std::move(files)));
    }
    return folderRecord(name, std::move(children));
}

// Converts and sorts children largest first, as the scan coordinator does.
inline FileNodePtr buildTree(TransferNode root, const QByteArray& rootPath = "/t") {
    FileNodePtr tree = std::move(root).toFileNode(rootPath);
    tree->sortBySize();
    return tree;
}

// The record of what a walk wrote for `node` and below, children in their order, for comparing trees.
inline TransferNode recordOf(const FileNode& node) {
    TransferNode root(node.name(), node.isDirectory(), node.size());
    std::vector<std::pair<const FileNode*, TransferNode*>> pending{{&node, &root}};
    while (!pending.empty()) {
        auto [source, target] = pending.back();
        pending.pop_back();
        target->lastModified =
            source->lastModified() ? OptionalSeconds(*source->lastModified()) : std::nullopt;
        target->isRestricted = source->isRestricted();
        target->isConsolidated = source->isConsolidated();
        target->foldedFiles = source->isConsolidated() ? quint32(source->filesStoodFor()) : 0;
        target->children.reserve(source->children().size());
        for (const FileNode* child : source->children())
            target->children.emplace_back(child->name(), child->isDirectory(), child->size());
        for (std::size_t i = 0; i < source->children().size(); ++i)
            pending.emplace_back(source->children()[i], &target->children[i]);
    }
    return root;
}

// Gives `node` the colour `color` (an HSV one) as the colour assignment would: by its components.
inline void assignColor(FileNode& node, const QColor& color) {
    node.setAssignedHue(color.hsvHueF());
    node.setAssignedSaturation(color.hsvSaturationF());
    node.setAssignedBrightness(color.valueF());
    node.setHasAssignedColor(true);
}

} // namespace orvane::test
