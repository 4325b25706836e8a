#pragma once

#include "TreemapInteraction.h"
#include "TreemapRect.h"

#include <QHash>
#include <QList>
#include <QPointF>
#include <QUuid>

#include <optional>

namespace orvane {

// The tiles laid out for the shown folder and, among them, the shown ones (TreemapInteraction::isShown)
// in list order with their index: what the pointer hits, what the keyboard moves over and what
// assistive technology is told about.
class TreemapTiles final {
public:
    const QList<TreemapRect>& blocks() const { return m_blocks; }
    void setBlocks(const QList<TreemapRect>& blocks);
    // Another folder is shown: the tiles, even those kept until its own arrive, are not the same ones.
    void folderChanged() { ++m_generation; }
    // Changes whenever the shown tiles or the folder they belong to change.
    quint64 generation() const { return m_generation; }

    qsizetype shownCount() const { return m_shown.size(); }
    const TreemapRect& shown(qsizetype index) const { return m_blocks[m_shown[index]]; }
    // The position of the tile `id` among the shown tiles, or -1.
    qsizetype shownIndex(const QUuid& id) const { return m_shownIndex.value(id, -1); }
    // The shown top-level tile of the node `nodeID`, if there is one.
    std::optional<TreemapRect> shownTopLevel(const QUuid& nodeID) const;

    // The deepest tile under `point` (TreemapInteraction::hitTest), shown or not.
    std::optional<TreemapRect> hitTest(const QPointF& point) const;
    // Where an arrow key in `direction` moves from the shown tile at `index` (TreemapInteraction::neighbour).
    std::optional<TreemapRect> neighbour(qsizetype index, TreemapInteraction::Direction direction) const;

private:
    QList<TreemapRect> m_blocks;
    QList<qsizetype> m_shown;             // indices into m_blocks
    QHash<QUuid, qsizetype> m_shownIndex; // tile id -> index into m_shown
    quint64 m_generation = 0;
};

} // namespace orvane
