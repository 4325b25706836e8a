/*
 * Answers questions about a node by way of its tree, which it finds from its own address:
 * relatives are places looked up in the tree's chunks, and paths and counts are worked out on
 * request. Whole-subtree work goes through forEachInSubtree, while the root's counts come ready
 * from the tree. Colour setters and sorting announce a change only when something really changed.
 */
#include "FileNode.h"

#include "DisplayName.h"
#include "FileTree.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace orvane {

namespace {

constexpr QByteArrayView ConsolidatedSuffix = "/__consolidated__";

// The nearest whole number within [low, high], by one conversion: colouring a tree rounds millions
// of components.
int nearestStep(double scaled, int low, int high) {
    // Adding or subtracting a half before the conversion cuts off the fraction rounds to nearest:
    // 36044.25 becomes 36044.75, then 36044. Clamping comes first because converting a double that
    // int cannot hold is undefined.
    return int(std::clamp(scaled < 0 ? scaled - 0.5 : scaled + 0.5, double(low), double(high)));
}

} // namespace

// Visits every node of the subtree below `root` (root included) without recursing, in no particular
// order. Below the tree's own root that is every node of the tree: one sweep over the chunks, in
// memory order, instead of a walk from node to node.
template <typename Node, typename Visit> void FileNode::forEachInSubtree(Node* root, Visit visit) {
    const FileTree& tree = root->tree();
    if (root == tree.root()) {
        tree.forEachNode([&](FileNode* node) { visit(static_cast<Node*>(node)); });
        return;
    }
    std::vector<Node*> pending{root};
    while (!pending.empty()) {
        Node* node = pending.back();
        pending.pop_back();
        // Visited before its children are read, so a visit may reorder them, as sortBySize does.
        visit(node);
        for (Node* child : node->children())
            pending.push_back(child);
    }
}

QString FileNode::displayName() const {
    return DisplayName::of(nameView());
}

QString FileNode::displayPath() const {
    return DisplayName::of(path());
}

// Only a folder's words hold a child list; in other nodes the same bytes are an inode, a length or
// a count, so the kind is checked first.
FileNode::Children FileNode::children() const {
    if (!m_isDirectory)
        return {};
    const ChildList list = childList();
    if (list.count == 0)
        return {};
    const ChunkArena& chunks = tree().m_chunks;
    return {chunks.childPlaces(list.place), list.count, chunks.chunkTable()};
}

FileNode* FileNode::parent() const {
    return m_parent == FileTree::NoNode ? nullptr : tree().nodeAt(m_parent);
}

// Climbs from `node` until the next step up is this node. For /a/b/c asked at /a it returns b;
// asked about itself, or about a node elsewhere, it reaches the root and returns null.
const FileNode* FileNode::childToward(const FileNode& node) const {
    for (const FileNode* step = &node; step->parent(); step = step->parent()) {
        if (step->parent() == this)
            return step;
    }
    return nullptr;
}

QByteArray FileNode::path() const {
    std::vector<const FileNode*> chain;
    for (const FileNode* node = this; node->parent(); node = node->parent())
        chain.push_back(node);
    QByteArray path = tree().rootPath();
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        // Only a leaf can be consolidated, so the suffix always ends the path.
        if ((*it)->m_isConsolidated) {
            path += ConsolidatedSuffix;
        } else {
            // A root path of "/" already ends in a slash: its child etc becomes "/etc", not
            // "//etc".
            if (!path.endsWith('/'))
                path += '/';
            path += (*it)->nameView();
        }
    }
    return path;
}

std::optional<double> FileNode::lastModified() const {
    return m_hasLastModified ? std::optional<double>(m_lastModified) : std::nullopt;
}

quint64 FileNode::inode() const {
    if (m_isConsolidated)
        return 0;
    if (!keepsInodeBeforeName())
        return m_words.inode;
    quint64 inode = 0;
    // Copied bytewise, as a name may start at any offset and the inode before it need not be
    // aligned.
    std::memcpy(&inode, chunkBase() + m_nameOffset - sizeof inode, sizeof inode);
    return inode;
}

QUuid FileNode::id() const {
    return tree().idOf(*this);
}

void FileNode::setHasAssignedColor(bool hasColor) {
    if (m_hasAssignedColor == hasColor)
        return;
    m_hasAssignedColor = hasColor;
    notifyChanged();
}

qint16 FileNode::hueStep(double hue) {
    // A full turn, 1.0, would be step 32768, one more than 16 bits hold, and is kept at 32767.
    return qint16(nearestStep(hue * HueSteps, INT16_MIN, INT16_MAX));
}

quint16 FileNode::shadeStep(double shade) {
    return quint16(nearestStep(shade * ShadeSteps, 0, UINT16_MAX));
}

void FileNode::setAssignedHue(double hue) {
    const qint16 step = hueStep(hue);
    // Steps are compared, not the doubles, so a difference too small to be stored notifies nobody.
    if (m_assignedHue == step)
        return;
    m_assignedHue = step;
    notifyChanged();
}

void FileNode::setAssignedSaturation(double saturation) {
    const quint16 step = shadeStep(saturation);
    if (m_assignedSaturation == step)
        return;
    m_assignedSaturation = step;
    notifyChanged();
}

void FileNode::setAssignedBrightness(double brightness) {
    const quint16 step = shadeStep(brightness);
    if (m_assignedBrightness == step)
        return;
    m_assignedBrightness = step;
    notifyChanged();
}

qint64 FileNode::fileCount() const {
    if (this == tree().root())
        return tree().fileCount();
    qint64 count = 0;
    // Each node adds only what it stands for itself, so folders contribute their files without
    // nodes and nothing is counted twice.
    forEachInSubtree(this, [&](const FileNode* node) { count += node->filesStoodFor(); });
    return count;
}

qint64 FileNode::filesStoodFor() const {
    if (m_isDirectory)
        return tree().nodelessFiles(*this);
    // A consolidated node made without a count stands for one file at least.
    return m_isConsolidated ? std::max<qint64>(foldedFiles(), 1) : 1;
}

qint64 FileNode::directoryCount() const {
    if (this == tree().root())
        return tree().directoryCount();
    qint64 count = 0;
    forEachInSubtree(this, [&](const FileNode* node) { count += node->m_isDirectory ? 1 : 0; });
    return count;
}

void FileNode::sortBySize() {
    FileTree& tree = this->tree();
    if (tree.m_isSortedBySize)
        return;
    // Reads sizes through places, since the sort moves the 32-bit places and leaves the nodes
    // where they are; pointers and places held elsewhere stay valid.
    const auto largerFirst = [&](quint32 a, quint32 b) {
        return tree.nodeAt(a)->m_size > tree.nodeAt(b)->m_size;
    };
    forEachInSubtree(this, [&](FileNode* node) {
        if (!node->m_isDirectory)
            return;
        const ChildList list = node->childList();
        quint32* first = tree.m_chunks.childPlaces(list.place);
        quint32* last = first + list.count;
        // The walker already delivers this order; only sort (and notify) when it is not so.
        if (!std::is_sorted(first, last, largerFirst)) {
            // A stable sort, so children of equal size keep their order.
            std::stable_sort(first, last, largerFirst);
            node->notifyChanged();
        }
    });
    // Only a sort from the root covers the whole tree. After sorting a smaller subtree the flag
    // stays unset, and a later call still checks every folder below it.
    if (this == tree.root())
        tree.m_isSortedBySize = true;
}

FileNodePtr FileNode::shared() {
    // The tree must already be held by a shared pointer, as shared_from_this requires.
    return FileNodePtr(tree().shared_from_this(), this);
}

void FileNode::notifyChanged() {
    tree().notifyChanged(this);
}

} // namespace orvane
