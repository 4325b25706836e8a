/*
 * Presents the canvas's painted tiles as accessible list items, numbered by their position among
 * the shown tiles, with the navigate-up control as one more child after them. The functions that
 * deal with children look at that control first and leave the tiles to the base class. Answers
 * about tiles are read from the canvas when asked for, so positions hold only for the tiles shown
 * at that moment.
 */
#include "TreemapAccessible.h"

#include "NavigateUpView.h"
#include "TreemapCanvasView.h"
#include "model/ByteFormatter.h"
#include "model/DisplayName.h"
#include "model/FileNode.h"

namespace orvane {

TreemapAccessible::TreemapAccessible(TreemapCanvasView* canvas) : PaintedListAccessible(canvas) {}

void TreemapAccessible::install() {
    PaintedListAccessible::install<TreemapCanvasView, TreemapAccessible>();
}

void TreemapAccessible::announceFocusedTile(TreemapCanvasView* canvas) {
    announceFocus(canvas, focusedTile(*canvas));
}

int TreemapAccessible::focusedTile(const TreemapCanvasView& canvas) {
    const std::optional<TreemapRect>& current = canvas.hoveredBlock();
    // The pointer sets the hovered tile too, so without the focus check a tile under the mouse
    // would be announced as the keyboard's.
    return canvas.hasFocus() && current ? int(canvas.tiles().shownIndex(current->id)) : -1;
}

TreemapCanvasView* TreemapAccessible::canvas() const {
    return static_cast<TreemapCanvasView*>(widget());
}

QString TreemapAccessible::text(QAccessible::Text t) const {
    // Text that Qt finds for the widget itself wins over the defaults below.
    const QString own = QAccessibleWidget::text(t);
    if (!own.isEmpty())
        return own;
    if (t == QAccessible::Name)
        return QStringLiteral("Treemap");
    if (t == QAccessible::Description && canvas()->root())
        return canvas()->root()->displayName();
    return own;
}

int TreemapAccessible::childCount() const {
    return itemCount() + (shownNavigateUp() ? 1 : 0);
}

QAccessibleInterface* TreemapAccessible::child(int index) const {
    // With 5 tiles shown, indexes 0 to 4 are tiles and 5 is the control; childCount() and
    // indexOfChild() must keep to the same numbering.
    if (QWidget* navigateUp = shownNavigateUp(); navigateUp && index == itemCount())
        return QAccessible::queryAccessibleInterface(navigateUp);
    return PaintedListAccessible::child(index);
}

int TreemapAccessible::indexOfChild(const QAccessibleInterface* child) const {
    if (QWidget* navigateUp = shownNavigateUp(); navigateUp && child && child->object() == navigateUp)
        return itemCount();
    return PaintedListAccessible::indexOfChild(child);
}

QAccessibleInterface* TreemapAccessible::childAt(int x, int y) const {
    // Tested before the tiles, because the control lies over them and a point on it can also fall
    // in a tile.
    if (QWidget* navigateUp = shownNavigateUp();
        navigateUp && QRect(navigateUp->mapToGlobal(QPoint(0, 0)), navigateUp->size()).contains(x, y))
        return QAccessible::queryAccessibleInterface(navigateUp);
    return PaintedListAccessible::childAt(x, y);
}

QAccessibleInterface* TreemapAccessible::focusChild() const {
    if (QAccessibleInterface* tile = PaintedListAccessible::focusChild())
        return tile;
    // No tile has the focus, but a child widget such as the navigate-up control may.
    return QAccessibleWidget::focusChild();
}

int TreemapAccessible::itemCount() const {
    return int(canvas()->tiles().shownCount());
}

quint64 TreemapAccessible::itemsGeneration() const {
    return canvas()->tiles().generation();
}

QString TreemapAccessible::itemText(int item, QAccessible::Text type) const {
    if (type != QAccessible::Name && type != QAccessible::Description)
        return {};
    const TreemapRect& tile = canvas()->tiles().shown(item);
    // The node as it is now when it is known, else what the tile recorded, as the tooltip does.
    const auto& resolver = canvas()->nodeResolver();
    const FileNodePtr node = resolver ? resolver(tile.nodeID) : FileNodePtr();
    if (type == QAccessible::Name)
        return node ? node->displayName() : DisplayName::of(tile.name);
    const bool isFolder = node ? node->isDirectory() : !tile.isFile;
    return QStringLiteral("%1, %2").arg(ByteFormatter::format(node ? node->size() : tile.size),
                                        isFolder ? QStringLiteral("folder") : QStringLiteral("file"));
}

QRect TreemapAccessible::itemRect(int item) const {
    const QRectF& rect = canvas()->tiles().shown(item).rect;
    // Rounded outwards to whole pixels: an extent from 10.4 to 20.2 becomes 10 to 21.
    return QRectF(canvas()->mapToGlobal(rect.topLeft()), rect.size()).toAlignedRect();
}

QAccessible::State TreemapAccessible::itemState(int item) const {
    QAccessible::State state;
    state.focusable = true;
    // Selection goes by node id, whereas focus and hit testing go by tile id. With nothing
    // selected the empty optional equals no id.
    state.selected = canvas()->selectedNodeID() == canvas()->tiles().shown(item).nodeID;
    return state;
}

int TreemapAccessible::focusedItem() const {
    return focusedTile(*canvas());
}

int TreemapAccessible::itemAt(const QPoint& screenPos) const {
    const std::optional<TreemapRect> hit =
        canvas()->tiles().hitTest(canvas()->mapFromGlobal(QPointF(screenPos)));
    return hit ? int(canvas()->tiles().shownIndex(hit->id)) : -1;
}

QWidget* TreemapAccessible::shownNavigateUp() const {
    return canvas()->canNavigateUp() ? canvas()->navigateUpControl() : nullptr;
}

} // namespace orvane
