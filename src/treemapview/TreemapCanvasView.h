#pragma once

#include "FocusCompanion.h"
#include "TreemapDragStarter.h"
#include "TreemapLayers.h"
#include "TreemapMenuOpener.h"
#include "TreemapTooltip.h"
#include "model/FileNodePtr.h"
#include "treemap/TreemapHover.h"
#include "treemap/TreemapRect.h"
#include "treemap/TreemapTiles.h"

#include <QList>
#include <QTimer>
#include <QUuid>
#include <QWidget>

#include <memory>
#include <optional>

class QMenu;
class QMimeData;

namespace orvane {

class NavigateUpView;

// The laid-out tiles of the folder being shown, as a widget: pointer and keyboard events go to the
// hover rules (TreemapHover) over the tiles (TreemapTiles), the layers (TreemapLayers) paint, and
// requests leave through its on* signals; hover and selection come back in as inputs.
class TreemapCanvasView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TreemapCanvasView)

public:
    using NodeResolver = TreemapPainter::NodeResolver;

    explicit TreemapCanvasView(QWidget* parent = nullptr);
    ~TreemapCanvasView() override;

    const FileNodePtr& root() const { return m_root; }
    // A new folder; one above the shown one makes the folder just left the keyboard's first tile.
    void setRoot(const FileNodePtr& root);
    // The view that describes the keyboard's tile (the detail panel): while Tab takes the focus from
    // the canvas into it, the tile stays current, so that it goes on describing it.
    void setKeyboardTileCompanion(QWidget* companion) { m_companion.setWidget(companion); }
    const QList<TreemapRect>& blocks() const { return m_tiles.blocks(); }
    // The tiles, laid out for an area `layoutSize` big (an empty size: for whatever size the canvas
    // has). While the canvas has another size, on its way to that one, it shows the picture it had
    // before, else these tiles, stretched to its size.
    void setBlocks(const QList<TreemapRect>& blocks, const QSizeF& layoutSize = {});
    // The tiles and, among them, those the keyboard moves over and assistive technology is told about.
    const TreemapTiles& tiles() const { return m_tiles; }
    const NodeResolver& nodeResolver() const { return m_resolver; }
    void setNodeResolver(NodeResolver resolver);
    bool canNavigateUp() const { return m_canNavigateUp; }
    void setCanNavigateUp(bool canNavigateUp);
    const std::optional<QUuid>& selectedNodeID() const { return m_selectedNodeID; }
    void setSelectedNodeID(const std::optional<QUuid>& id);
    // True from the tiles of a tree the canvas has not shown before until a frame shows them: it shows
    // only its background meanwhile (see TreemapLayers::expectNewTree).
    bool awaitsTiles() const { return m_layers.awaitsTiles(); }

    const TreemapHover& hover() const { return m_hover; }
    const std::optional<TreemapRect>& hoveredBlock() const { return m_hover.hovered(); }

    // What the tooltip shows for the current hover, if anything, and the box it fills (else empty).
    const std::optional<TreemapTooltip::Content>& tooltip() const;
    // Whether the focus ring is drawn: with the focus, while the keyboard works the canvas.
    bool showsFocusRing() const { return hasFocus() && m_hover.keyboardEngaged(); }
    QRectF tooltipRect() const;

    // The context menu for the current hovered tile; empty when nothing (known) is hovered.
    std::unique_ptr<QMenu> makeContextMenu();
    // What a drag started now carries, and the preview it shows.
    std::unique_ptr<QMimeData> makeDragData() const;
    QPixmap dragPreview() const;

    NavigateUpView* navigateUpControl() const { return m_navigateUp; }
    // Where the tiles' name labels do not go: the navigate-up control while it is shown, else null.
    QRectF labelObstacle() const;

Q_SIGNALS:
    void onDrillDown(const orvane::FileNodePtr& node);
    void onNavigateUp();
    // The node under the pointer, or an empty handle for none.
    void onHover(const orvane::FileNodePtr& node);
    void onCollect(const orvane::FileNodePtr& node);
    void onCopyPath(const orvane::FileNodePtr& node);
    void onReveal(const orvane::FileNodePtr& node);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // Pointer and keyboard share the one hovered tile, whichever moved last placing it. The arrow keys
    // move it to the nearest tile of its level that way, Return and Enter act as a click on it,
    // Backspace goes up, the Menu key and Shift+F10 open its menu at it, and Delete collects it.
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    FileNodePtr resolve(const QUuid& id) const;
    FileNodePtr hoveredNode() const;
    TreemapLayers::Highlight currentHighlight() const;
    // Draws, reports and announces what a hover event changed.
    void apply(const TreemapHover::Change& change);
    void highlightChanged();
    void placeNavigateUp();
    // Tells the tiles' labels where the navigate-up control lies while it is shown.
    void keepLabelsClear();
    void placeTooltip();
    std::optional<QPoint> hoveredCenterOnScreen() const;
    void rehover();
    void click(const std::optional<TreemapRect>& hit, Qt::KeyboardModifiers modifiers);

    NavigateUpView* m_navigateUp;
    TreemapTooltip* m_tooltip;
    TreemapLayers m_layers;
    QTimer m_prerender;

    FileNodePtr m_root;
    TreemapTiles m_tiles;
    TreemapHover m_hover{m_tiles};
    NodeResolver m_resolver;
    bool m_canNavigateUp = false;
    std::optional<QUuid> m_selectedNodeID;
    FocusCompanion m_companion{this, [this] { apply(m_hover.companionLeft()); }};

    TreemapDragStarter m_drag;
    // The tooltip hides while the menu is open.
    TreemapMenuOpener m_menu;
};

} // namespace orvane
