#pragma once

#include <QByteArray>
#include <QRectF>
#include <QUuid>

namespace orvane {

class FileNode;

// One tile of a treemap layout: where a node is drawn, and a copy of what the node showed when it was
// laid out.
struct TreemapRect {
    QUuid id; // equals nodeID: a node occurs at most once in a layout
    QUuid nodeID;
    QRectF rect;   // drawing-area coordinates, origin at the top-left corner, y growing downwards
    int depth = 0; // 0 for the children of the laid-out root
    bool isFile = false;
    bool isConsolidated = false; // never set by TreemapLayout
    QByteArray name;             // raw bytes, as the file system gave them
    quint64 size = 0;
    // Points into the laid-out tree and is valid only while that tree is alive: whoever keeps a list
    // must drop it when the tree goes (or hold a FileNodePtr on the tree), and must resolve a node it
    // hands on by `nodeID` or `node->shared()`.
    FileNode* node = nullptr;

    bool operator==(const TreemapRect&) const = default;
};

} // namespace orvane
