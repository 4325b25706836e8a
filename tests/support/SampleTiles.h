#pragma once

#include "treemap/TreemapRect.h"

#include <QByteArrayView>
#include <QList>
#include <QRectF>
#include <QUuid>

// Treemap tiles laid out by hand, for the widget-free tests of hit testing and hover.
namespace orvane::test {

// A tile named `name`, with an id that follows from the name.
inline TreemapRect namedTile(QByteArrayView name, const QRectF& rect, int depth) {
    TreemapRect tile;
    tile.id = tile.nodeID = QUuid::createUuidV5(QUuid(), name.toByteArray());
    tile.rect = rect;
    tile.depth = depth;
    tile.name = name.toByteArray();
    return tile;
}

// An 800 x 300 folder: A (a folder holding the large A1 and the small A2), then B and C beside it,
// and "thin", too narrow to show, at the right edge.
inline QList<TreemapRect> sampleTiles() {
    return {
        namedTile("A", {0, 0, 400, 300}, 0),   namedTile("A1", {3, 31, 300, 266}, 1),
        namedTile("A2", {303, 31, 12, 12}, 1), namedTile("B", {400, 0, 200, 300}, 0),
        namedTile("C", {600, 0, 199, 300}, 0), namedTile("thin", {799, 0, 1, 300}, 0),
    };
}

inline const TreemapRect& tileNamed(const QList<TreemapRect>& tiles, QByteArrayView name) {
    for (const TreemapRect& tile : tiles)
        if (tile.name == name)
            return tile;
    qFatal("no tile named %s", name.data());
}

} // namespace orvane::test
