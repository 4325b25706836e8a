#pragma once

#include "model/FileNodePtr.h"
#include "treemap/TreemapRect.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QTimer>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QMenu;
class QMimeData;

namespace orvane {

class ClipboardService;
class FileManagerService;
class NavigateUpView;

// Draws the laid-out tiles of the folder being shown and turns pointer input into requests: hover,
// drill-down, navigate up, collect, reveal and copy path, and a drag of the hovered node's identifier.
// It never changes the tree or the application state itself; everything goes out through its on*
// signals, and hover and selection come back in as inputs.
//
// The tiles are drawn into offscreen layers at the widget's device pixel ratio: a base with every tile
// unhighlighted (one per focus state, since any focus dims all tiles), and the frame for the current
// hover and selection, made from the base by redrawing only the highlighted tiles' rectangles. A new
// hover redraws and repaints just the rectangles of the tiles highlighted before and now; moving
// within one tile repaints only the tooltip.
class TreemapCanvasView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TreemapCanvasView)

public:
    using NodeLookup = std::function<FileNodePtr(const QUuid&)>;

    // What the hover tooltip shows, and where its centre goes.
    struct Tooltip {
        QString name;
        QString sizeText;
        QPointF center;
    };

    TreemapCanvasView(FileManagerService& fileManager, ClipboardService& clipboard,
                      QWidget* parent = nullptr);
    ~TreemapCanvasView() override;

    const FileNodePtr& root() const { return m_root; }
    void setRoot(const FileNodePtr& root);
    const QList<TreemapRect>& blocks() const { return m_blocks; }
    void setBlocks(const QList<TreemapRect>& blocks);
    void setNodeLookup(NodeLookup lookup);
    bool canNavigateUp() const { return m_canNavigateUp; }
    void setCanNavigateUp(bool canNavigateUp);
    const std::optional<QUuid>& selectedNodeID() const { return m_selectedNodeID; }
    void setSelectedNodeID(const std::optional<QUuid>& id);

    const std::optional<TreemapRect>& hoveredBlock() const { return m_hoveredBlock; }
    const std::optional<QPointF>& mouseLocation() const { return m_mouseLocation; }

    std::optional<TreemapRect> hitTest(const QPointF& point) const;
    Tooltip hoverTooltip(const TreemapRect& block, const QPointF& location, const QSizeF& size) const;
    // The tooltip's box for the current hover, or an empty rectangle when none is shown.
    QRectF tooltipRect() const;
    // Draws the current hover's tooltip, in the canvas's coordinates.
    void drawTooltip(QPainter& painter) const;

    // The context menu for the current hovered tile; empty when nothing (known) is hovered.
    std::unique_ptr<QMenu> makeContextMenu();
    // What a drag started now carries, and the preview it shows.
    std::unique_ptr<QMimeData> makeDragData() const;
    QPixmap dragPreview() const;

    NavigateUpView* navigateUpControl() const { return m_navigateUp; }

    // The background layer: a diagonal gradient in a rounded rectangle filling `size`.
    static void drawBackground(QPainter& painter, const QSizeF& size);
    // The drawing pass: the tiles of `blocks` whose rectangles meet `region` (all of them when it is
    // null), in list order, for the given hover and selection. Draws no background.
    void draw(QPainter& painter, const std::optional<QUuid>& hoveredID,
              const std::optional<QUuid>& selectedID, const QRectF& region = {}) const;

Q_SIGNALS:
    void onDrillDown(const orvane::FileNodePtr& node);
    void onNavigateUp();
    // The node under the pointer, or an empty handle for none.
    void onHover(const orvane::FileNodePtr& node);
    void onCollect(const orvane::FileNodePtr& node);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    FileNodePtr lookup(const QUuid& id) const;
    void drawTile(QPainter& painter, const TreemapRect& block, bool isHovered, bool isSelected,
                  bool anyFocus) const;
    void drawLabel(QPainter& painter, const TreemapRect& block, const QRectF& inner, const FileNode* node,
                   double hue, double saturation) const;

    // The hovered tile and the selected node a frame shows.
    struct Highlight {
        std::optional<QUuid> hoveredID;
        std::optional<QUuid> selectedID;
        bool anyFocus() const { return hoveredID || selectedID; }
        bool operator==(const Highlight&) const = default;
    };
    Highlight currentHighlight() const;
    // The rectangles, in whole pixels, of the tiles `highlight` highlights.
    QList<QRect> highlightRects(const Highlight& highlight) const;

    // The layers, rebuilt when missing or when the widget's size or pixel ratio no longer match.
    const QImage& frame();
    QImage renderBase(bool anyFocus) const;
    QImage newLayer() const;
    void prerenderBases();
    void dropLayers();
    void invalidateLayers();
    void highlightChanged();
    void placeNavigateUp();
    void placeTooltip();

    void hover(const QPointF& location);
    void clearHover();
    void rehover();
    void click(const QPointF& location, Qt::KeyboardModifiers modifiers);
    void startDrag();

    FileManagerService& m_fileManager;
    ClipboardService& m_clipboard;
    NavigateUpView* m_navigateUp = nullptr;
    QWidget* m_tooltipLayer = nullptr;

    FileNodePtr m_root;
    QList<TreemapRect> m_blocks;
    QHash<QUuid, qsizetype> m_blockIndex; // by id
    NodeLookup m_lookup;
    bool m_canNavigateUp = false;
    std::optional<QUuid> m_selectedNodeID;

    std::optional<TreemapRect> m_hoveredBlock;
    std::optional<QPointF> m_mouseLocation;
    std::optional<QPointF> m_pressLocation; // set from a left press until its release or a drag
    bool m_rehoverPending = false;

    QImage m_base[2]; // by anyFocus
    QImage m_frame;
    Highlight m_frameHighlight; // what m_frame shows, when there is one
    QTimer m_prerender;
    qreal m_layerRatio = 0;
};

} // namespace orvane
