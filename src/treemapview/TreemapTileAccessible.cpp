/*
 * Answers accessibility queries about one tile by looking it up on the canvas by id at the time of
 * the query. The methods that describe the tile start from tile() and give an empty or invalid
 * answer when it finds nothing, while window and parent need only the canvas. No tile data is kept
 * between calls.
 */
#include "TreemapTileAccessible.h"

#include "TreemapCanvasView.h"
#include "model/ByteFormatter.h"
#include "model/DisplayName.h"
#include "model/FileNode.h"

#include <QWindow>

namespace orvane {

TreemapTileAccessible::TreemapTileAccessible(TreemapCanvasView* canvas, const QUuid& tileID)
    : m_canvas(canvas), m_tileID(tileID) {}

const TreemapRect* TreemapTileAccessible::tile() const {
    if (!m_canvas)
        return nullptr;
    const TreemapTiles& tiles = m_canvas->tiles();
    const qsizetype index = tiles.shownIndex(m_tileID);
    // Points into the canvas's own list, so it must not be kept beyond the current query.
    return index >= 0 ? &tiles.shown(index) : nullptr;
}

bool TreemapTileAccessible::isValid() const {
    return tile();
}

QWindow* TreemapTileAccessible::window() const {
    return m_canvas ? m_canvas->window()->windowHandle() : nullptr;
}

QAccessibleInterface* TreemapTileAccessible::parent() const {
    return m_canvas ? QAccessible::queryAccessibleInterface(m_canvas) : nullptr;
}

QString TreemapTileAccessible::text(QAccessible::Text t) const {
    const TreemapRect* block = tile();
    // A tile was found, so the canvas exists and needs no check of its own below.
    if (!block || (t != QAccessible::Name && t != QAccessible::Description))
        return {};
    // The node as it is now when it is known, else what the tile recorded, as the tooltip does.
    const auto& resolver = m_canvas->nodeResolver();
    const FileNodePtr node = resolver ? resolver(block->nodeID) : FileNodePtr();
    if (t == QAccessible::Name)
        return node ? node->displayName() : DisplayName::of(block->name);
    const bool isFolder = node ? node->isDirectory() : !block->isFile;
    return QStringLiteral("%1, %2").arg(ByteFormatter::format(node ? node->size() : block->size),
                                        isFolder ? QStringLiteral("folder") : QStringLiteral("file"));
}

QRect TreemapTileAccessible::rect() const {
    const TreemapRect* block = tile();
    if (!block)
        return {};
    // Only the corner is mapped to the screen; the size carries over. The result is rounded
    // outwards to cover the whole tile: a left edge at 10.4 and a width of 9.8 span 10 to 21.
    return QRectF(m_canvas->mapToGlobal(block->rect.topLeft()), block->rect.size()).toAlignedRect();
}

QAccessible::State TreemapTileAccessible::state() const {
    QAccessible::State state;
    const TreemapRect* block = tile();
    if (!block) {
        state.invalid = true;
        return state;
    }
    const std::optional<TreemapRect>& hovered = m_canvas->hoveredBlock();
    state.focusable = true;
    // The hovered tile doubles as the focused one, but only while the canvas itself has keyboard
    // focus.
    state.focused = m_canvas->hasFocus() && hovered && hovered->id == m_tileID;
    state.selected = m_canvas->selectedNodeID() == block->nodeID;
    return state;
}

} // namespace orvane
