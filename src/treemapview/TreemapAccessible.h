#pragma once

#include "accessibility/PaintedListAccessible.h"

namespace orvane {

class TreemapCanvasView;

// What assistive technology sees of the treemap canvas: a list named "Treemap" of the tiles shown, in
// drawing order, each named after its node and described by its size and kind ("2.5 GB, folder"),
// then the navigate-up control while it is shown; the keyboard's tile is focused.
class TreemapAccessible final : public PaintedListAccessible {
public:
    explicit TreemapAccessible(TreemapCanvasView* canvas);

    // Has QAccessible build this interface for every treemap canvas; the first call does it.
    static void install();
    // Tells assistive technology of the keyboard's tile while the canvas has the focus.
    static void announceFocusedTile(TreemapCanvasView* canvas);

    QString text(QAccessible::Text t) const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

    int itemCount() const override;
    quint64 itemsGeneration() const override;
    QAccessible::Role itemRole(int) const override { return QAccessible::ListItem; }
    QString itemText(int item, QAccessible::Text type) const override;
    QRect itemRect(int item) const override;
    QAccessible::State itemState(int item) const override;
    int focusedItem() const override;

protected:
    int itemAt(const QPoint& screenPos) const override;

private:
    TreemapCanvasView* canvas() const;
    // The position among the shown tiles of the keyboard's tile while the canvas has the focus, else -1.
    static int focusedTile(const TreemapCanvasView& canvas);
    // The navigate-up control while it is shown, else null.
    QWidget* shownNavigateUp() const;
};

} // namespace orvane
