#include "FileNode.h"

#include "FileTree.h"

#include <QFile>

#include <algorithm>
#include <vector>

namespace orvane {

namespace {

constexpr QByteArrayView ConsolidatedSuffix = "/__consolidated__";

// Visits every node of the subtree below `root` (root included) without recursing.
template <typename Visit> void forEachInSubtree(const FileNode* root, Visit visit) {
    std::vector<const FileNode*> pending{root};
    while (!pending.empty()) {
        const FileNode* node = pending.back();
        pending.pop_back();
        visit(node);
        for (const FileNode* child : node->children())
            pending.push_back(child);
    }
}

} // namespace

QString FileNode::displayName() const {
    return QFile::decodeName(name());
}

QString FileNode::displayPath() const {
    return QFile::decodeName(path());
}

QByteArray FileNode::path() const {
    std::vector<const FileNode*> chain;
    for (const FileNode* node = this; node->m_parent; node = node->m_parent)
        chain.push_back(node);
    QByteArray path = m_tree->rootPath();
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        // Only a leaf can be consolidated, so the suffix always ends the path.
        if ((*it)->m_isConsolidated) {
            path += ConsolidatedSuffix;
        } else {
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

void FileNode::setAssignedColor(const std::optional<QColor>& color) {
    if (m_assignedColor == color)
        return;
    m_assignedColor = color;
    notifyChanged();
}

void FileNode::setAssignedHue(double hue) {
    if (m_assignedHue == hue)
        return;
    m_assignedHue = hue;
    notifyChanged();
}

void FileNode::setAssignedSaturation(double saturation) {
    if (m_assignedSaturation == saturation)
        return;
    m_assignedSaturation = saturation;
    notifyChanged();
}

void FileNode::setAssignedBrightness(double brightness) {
    if (m_assignedBrightness == brightness)
        return;
    m_assignedBrightness = brightness;
    notifyChanged();
}

qint64 FileNode::fileCount() const {
    qint64 count = 0;
    forEachInSubtree(this, [&](const FileNode* node) { count += node->m_isDirectory ? 0 : 1; });
    return count;
}

qint64 FileNode::directoryCount() const {
    qint64 count = 0;
    forEachInSubtree(this, [&](const FileNode* node) { count += node->m_isDirectory ? 1 : 0; });
    return count;
}

void FileNode::setParentReferences() {
    std::vector<FileNode*> pending{this};
    while (!pending.empty()) {
        FileNode* node = pending.back();
        pending.pop_back();
        for (FileNode* child : node->children()) {
            if (child->m_parent != node) {
                child->m_parent = node;
                child->notifyChanged();
            }
            pending.push_back(child);
        }
    }
}

void FileNode::sortBySize() {
    const auto largerFirst = [](const FileNode* a, const FileNode* b) { return a->m_size > b->m_size; };
    std::vector<FileNode*> pending{this};
    while (!pending.empty()) {
        FileNode* node = pending.back();
        pending.pop_back();
        FileNode** first = node->m_children;
        FileNode** last = first + node->m_childCount;
        // The walker already delivers this order; only sort (and notify) when it is not so.
        if (!std::is_sorted(first, last, largerFirst)) {
            std::stable_sort(first, last, largerFirst);
            node->notifyChanged();
        }
        for (FileNode* child : node->children()) {
            if (child->m_isDirectory)
                pending.push_back(child);
        }
    }
}

FileNodePtr FileNode::shared() {
    return FileNodePtr(m_tree->shared_from_this(), this);
}

void FileNode::notifyChanged() {
    m_tree->notifyChanged(this);
}

} // namespace orvane
