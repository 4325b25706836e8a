#pragma once

#include "TreemapRect.h"

#include <QList>
#include <QRectF>
#include <QUuid>

#include <span>

namespace orvane {

class FileNode;

// Squarified treemap layout: turns a folder of the size tree into a flat list of nested rectangles.
// Pure geometry: it reads sizes, names, kinds and children and writes nothing back.
namespace TreemapLayout {

struct Config {
    int maxDepth = 4;           // rectangles for depths 0 to maxDepth - 1
    double padding = 3.0;       // inset of a nested folder's children from each edge of its rectangle
    double headerHeight = 28.0; // strip kept free at the top of a nested folder's rectangle
    double minArea = 120.0;     // smaller tiles are dropped together with their subtree
};

struct Item {
    QUuid id;
    double size = 0;
};

// The tiles of `root`'s subtree inside `area`, in depth-first pre-order (a folder before its children,
// siblings in the order of FileNode::children); empty when the root's size is 0. The cost is bounded by
// the area, not the tree: tiles under Config::minArea are dropped with their subtree, only folders
// larger than 40 x 40 are entered, and nothing below Config::maxDepth is laid out.
QList<TreemapRect> layout(const FileNode& root, const QRectF& area, const Config& config = {});

// Appends the tiles of `node`'s children (at `depth`) and of their subtrees to `rects`. `rect` is the
// node's own rectangle; below depth 0 the children sit inside its padding and header strip.
void layoutChildren(const FileNode& node, const QRectF& rect, int depth, const Config& config,
                    QList<TreemapRect>& rects);

// One rectangle per item, in item order, filling `rect` completely in proportion to the item sizes
// (`totalSize` only gates: nothing is laid out when it is not above 0).
QList<QRectF> squarify(std::span<const Item> items, const QRectF& rect, double totalSize);

} // namespace TreemapLayout

} // namespace orvane
