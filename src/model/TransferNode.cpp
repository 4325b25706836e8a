/*
 * Copies and destroys whole record trees with explicit work lists, so the depth of a tree costs
 * heap and not stack, and hands a tree to `FileTree::build` for conversion.
 */
#include "TransferNode.h"

#include "FileTree.h"

namespace orvane {

TransferNode::TransferNode(QByteArray name, bool isDirectory, quint64 size,
                           std::vector<TransferNode> children)
    : name(std::move(name)), children(std::move(children)), size(size), isDirectory(isDirectory) {}

TransferNode::TransferNode(const TransferNode& other)
    : name(other.name), size(other.size), length(other.length), lastModified(other.lastModified),
      isDirectory(other.isDirectory), isRestricted(other.isRestricted), isConsolidated(other.isConsolidated),
      tag(other.tag), foldedFiles(other.foldedFiles) {
    // Copy level by level with an explicit work list instead of recursing.
    std::vector<std::pair<const TransferNode*, TransferNode*>> work{{&other, this}};
    while (!work.empty()) {
        auto [source, target] = work.back();
        work.pop_back();
        target->children.reserve(source->children.size());
        for (const TransferNode& child : source->children) {
            TransferNode& copy = target->children.emplace_back(child.name, child.isDirectory, child.size);
            copy.length = child.length;
            copy.isRestricted = child.isRestricted;
            copy.lastModified = child.lastModified;
            copy.isConsolidated = child.isConsolidated;
            copy.tag = child.tag;
            copy.foldedFiles = child.foldedFiles;
        }
        // Each child vector is filled once and not touched again, so these addresses stay good
        // while the work list still holds them.
        for (std::size_t i = 0; i < source->children.size(); ++i)
            work.emplace_back(&source->children[i], &target->children[i]);
    }
}

TransferNode& TransferNode::operator=(const TransferNode& other) {
    // The copy is complete before anything here is replaced, so `other` may even lie within this
    // record's own subtree.
    if (this != &other)
        *this = TransferNode(other);
    return *this;
}

// A moved-from vector is empty, so every record that dies in this loop has no children left and
// its own destructor returns at the first check. Without that, destroying the root would nest one
// call for each level.
TransferNode::~TransferNode() {
    if (children.empty())
        return;
    std::vector<TransferNode> pending = std::move(children);
    while (!pending.empty()) {
        TransferNode last = std::move(pending.back());
        pending.pop_back();
        for (TransferNode& child : last.children)
            pending.push_back(std::move(child));
        last.children.clear();
    }
}

FileNodePtr TransferNode::toFileNode(QByteArray rootPath) && {
    return FileTree::build(*this, std::move(rootPath));
}

} // namespace orvane
