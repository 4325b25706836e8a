#pragma once

#include "TreemapLayers.h"
#include "TreemapTooltip.h"
#include "model/FileNodePtr.h"
#include "treemap/TreemapInteraction.h"
#include "treemap/TreemapRect.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QTimer>
#include <QUuid>
#include <QWidget>

#include <memory>
#include <optional>

class QMenu;
class QMimeData;

namespace orvane {

class NavigateUpView;

// Draws the laid-out tiles of the folder being shown and turns pointer and keyboard input into
// requests, which leave through its on* signals; hover and selection come back in as inputs.
class TreemapCanvasView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TreemapCanvasView)

public:
    using NodeLookup = TreemapPainter::NodeLookup;

    explicit TreemapCanvasView(QWidget* parent = nullptr);
    ~TreemapCanvasView() override;

    const FileNodePtr& root() const { return m_root; }
    // A new folder; one above the shown one makes the folder just left the keyboard's first tile.
    void setRoot(const FileNodePtr& root);
    // The view that describes the keyboard's tile (the detail panel): while Tab takes the focus from
    // the canvas into it, the tile stays current, so that it goes on describing it.
    void setKeyboardTileCompanion(QWidget* companion) { m_companion = companion; }
    const QList<TreemapRect>& blocks() const { return m_blocks; }
    // The tiles, laid out for an area `layoutSize` big (an empty size: for whatever size the canvas
    // has). While the canvas has another size, on its way to that one, it shows the picture it had
    // before, else these tiles, stretched to its size.
    void setBlocks(const QList<TreemapRect>& blocks, const QSizeF& layoutSize = {});
    const NodeLookup& nodeLookup() const { return m_lookup; }
    void setNodeLookup(NodeLookup lookup);
    bool canNavigateUp() const { return m_canNavigateUp; }
    void setCanNavigateUp(bool canNavigateUp);
    const std::optional<QUuid>& selectedNodeID() const { return m_selectedNodeID; }
    void setSelectedNodeID(const std::optional<QUuid>& id);

    // The tiles that show anything, in list order: what the keyboard moves over and what assistive
    // technology is told about.
    qsizetype shownTileCount() const { return m_shownTiles.size(); }
    const TreemapRect& shownTile(qsizetype index) const { return m_blocks[m_shownTiles[index]]; }
    // The position of the tile `id` among the shown tiles, or -1.
    qsizetype shownTileIndex(const QUuid& id) const { return m_shownTileIndex.value(id, -1); }
    // Changes whenever the shown tiles or the folder they belong to change.
    quint64 tilesGeneration() const { return m_tilesGeneration; }
    // True from the tiles of a tree the canvas has not shown before until a frame shows them. Drawing
    // them all takes longer than a frame, so they are drawn beside the main thread, and meanwhile the
    // canvas shows only its background: it had no picture of that tree to go on showing.
    bool awaitsTiles() const { return m_awaitsTiles; }

    const std::optional<TreemapRect>& hoveredBlock() const { return m_hoveredBlock; }
    // Whether the keyboard placed the hovered tile last (rather than the pointer).
    bool keyboardHovers() const { return m_keyboardHovers; }
    const std::optional<QPointF>& mouseLocation() const { return m_mouseLocation; }
    std::optional<TreemapRect> hitTest(const QPointF& point) const;

    // What the tooltip shows for the current hover, if anything, and the box it fills (else empty).
    const std::optional<TreemapTooltip::Content>& tooltip() const;
    // Whether the focus ring is drawn: with the focus, while the keyboard works the canvas.
    bool showsFocusRing() const { return hasFocus() && m_keyboardEngaged; }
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
    FileNodePtr lookup(const QUuid& id) const;
    FileNodePtr hoveredNode() const;
    TreemapLayers::Highlight currentHighlight() const;
    void highlightChanged();
    // The size the tiles were laid out for.
    QSize tilesSize() const;
    // Whether a frame of the tiles can be made at once; if not, makes sure they are being drawn ahead.
    bool tilesDrawn();
    void placeNavigateUp();
    // Tells the tiles' labels where the navigate-up control lies while it is shown.
    void keepLabelsClear();
    void placeTooltip();

    void setShownTiles();
    void hover(const QPointF& location);
    void clearHover();
    void rehover();
    // Makes `block` the hovered tile as the keyboard's current tile and tells assistive technology.
    void hoverByKeyboard(const TreemapRect& block);
    // The keyboard's tile after new tiles: the same one while the folder is the same and it is still
    // shown, else the first shown tile.
    std::optional<TreemapRect> keyboardTileAfterChange() const;
    // Where the keyboard starts in the shown folder: the folder just left when it is a tile, else the
    // first tile.
    std::optional<TreemapRect> firstKeyboardTile() const;
    // Whether `widget` (a new focus widget) is in the companion.
    bool isInCompanion(const QWidget* widget) const;
    void followFocusInCompanion(QWidget* old, QWidget* now);
    // Gives the hover back to the pointer when it rests on the canvas, else clears it.
    void dropKeyboardHover();
    void moveKeyboardTile(TreemapInteraction::Direction direction);
    void announceCurrentTile();
    // Where the tooltip is anchored: the pointer, or the centre of the keyboard's tile.
    std::optional<QPointF> tooltipAnchor() const;
    void click(const std::optional<TreemapRect>& hit, Qt::KeyboardModifiers modifiers);
    void openContextMenu(const QPoint& globalPosition);
    // The context menu of the hovered tile, at the tile, once the events at hand are handled.
    void requestContextMenuAtCurrentTile();
    void startDrag();

    NavigateUpView* m_navigateUp;
    TreemapTooltip* m_tooltip;
    TreemapLayers m_layers;
    QTimer m_prerender;

    FileNodePtr m_root;
    QList<TreemapRect> m_blocks;
    QList<qsizetype> m_shownTiles;            // indices into m_blocks
    QHash<QUuid, qsizetype> m_shownTileIndex; // tile id -> index into m_shownTiles
    quint64 m_tilesGeneration = 0;
    QSize m_layoutSize;
    QImage m_standIn; // the picture shown while the canvas is on its way to m_layoutSize
    NodeLookup m_lookup;
    bool m_canNavigateUp = false;
    std::optional<QUuid> m_selectedNodeID;
    // The child of the root that the last navigation up came from.
    std::optional<QUuid> m_cameFrom;
    QPointer<QWidget> m_companion;

    std::optional<TreemapRect> m_hoveredBlock;
    std::optional<QPointF> m_mouseLocation;
    std::optional<QPointF> m_pressLocation; // set from a left press until its release or a drag
    bool m_rehoverPending = false;
    bool m_keyboardHovers = false;
    // Set while the user works the canvas by keyboard: focus came by Tab or a key was pressed. It
    // outlasts a menu or another window taking focus for a while.
    bool m_keyboardEngaged = false;
    bool m_rootChanged = false; // since the keyboard's tile was last placed
    bool m_newTree = false;     // the root is of another tree than the tiles shown
    bool m_awaitsTiles = false;
    bool m_contextMenuRequested = false;
    bool m_isMenuOpen = false; // the tooltip hides meanwhile
};

} // namespace orvane
