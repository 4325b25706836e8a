/*
 * Keeps the laid-out tiles with two indexes over them, the positions of the shown ones and a hash
 * from tile id to place among those; setBlocks rebuilds all of them together so they stay matched.
 */
#include "TreemapTiles.h"

namespace orvane {

void TreemapTiles::setBlocks(const QList<TreemapRect>& blocks) {
    m_blocks = blocks;
    m_shown.clear();
    m_shownIndex.clear();
    for (qsizetype i = 0; i < m_blocks.size(); ++i) {
        if (TreemapInteraction::isShown(m_blocks[i])) {
            // Must precede the append: the size is still the position this tile is about to take.
            m_shownIndex.insert(m_blocks[i].id, m_shown.size());
            m_shown << i;
        }
    }
    ++m_generation;
}

std::optional<TreemapRect> TreemapTiles::shownTopLevel(const QUuid& nodeID) const {
    for (const qsizetype index : m_shown) {
        if (m_blocks[index].depth == 0 && m_blocks[index].nodeID == nodeID)
            return m_blocks[index];
    }
    return std::nullopt;
}

std::optional<TreemapRect> TreemapTiles::hitTest(const QPointF& point) const {
    if (const std::optional<qsizetype> index = TreemapInteraction::hitTest(m_blocks, point))
        return m_blocks[*index];
    return std::nullopt;
}

std::optional<TreemapRect> TreemapTiles::neighbour(qsizetype index,
                                                   TreemapInteraction::Direction direction) const {
    // `index` counts shown tiles and must be below shownCount(); m_shown translates it to a
    // position in m_blocks.
    if (const std::optional<qsizetype> next =
            TreemapInteraction::neighbour(m_blocks, m_shown[index], direction))
        return m_blocks[*next];
    return std::nullopt;
}

} // namespace orvane
