#include "TreemapCanvasView.h"

#include "NavigateUpView.h"
#include "TreemapContextMenu.h"
#include "TreemapDragPreview.h"
#include "model/FileNode.h"
#include "treemap/TreemapInteraction.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace orvane {

namespace {

constexpr int NavigateUpMargin = 10;

} // namespace

TreemapCanvasView::TreemapCanvasView(QWidget* parent)
    : QWidget(parent), m_navigateUp(new NavigateUpView(this)), m_tooltip(new TreemapTooltip(this)) {
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_prerender.setSingleShot(true);
    m_prerender.setInterval(0);
    connect(&m_prerender, &QTimer::timeout, this,
            [this] { m_layers.completeBases(tilesSize(), devicePixelRatioF()); });
    m_navigateUp->hide();
    connect(m_navigateUp, &QAbstractButton::clicked, this, &TreemapCanvasView::onNavigateUp);
}

TreemapCanvasView::~TreemapCanvasView() = default;

void TreemapCanvasView::setRoot(const FileNodePtr& root) {
    m_root = root;
    m_navigateUp->setText(root ? root->displayName() : QString());
    placeNavigateUp();
}

void TreemapCanvasView::placeNavigateUp() {
    m_navigateUp->setMaximumWidth(std::max(0, width() - 2 * NavigateUpMargin));
    m_navigateUp->adjustSize();
    m_navigateUp->move(NavigateUpMargin, NavigateUpMargin);
    keepLabelsClear();
}

void TreemapCanvasView::keepLabelsClear() {
    if (m_layers.setLabelObstacle(m_canNavigateUp ? QRectF(m_navigateUp->geometry()) : QRectF()))
        update();
}

void TreemapCanvasView::setBlocks(const QList<TreemapRect>& blocks, const QSizeF& layoutSize) {
    m_blocks = blocks;
    m_layoutSize = layoutSize.toSize();
    // On its way to the new size (a side panel moving) the canvas goes on showing the picture it has,
    // stretched, and draws the new tiles once it gets there: drawing them all takes longer than a frame.
    if (tilesSize() == size())
        m_standIn = QImage();
    else if (!m_layers.lastFrame().isNull())
        m_standIn = m_layers.lastFrame();
    m_layers.setBlocks(blocks);
    update();
    // Under a pointer at rest the tiles changed: once the change that brought them is complete (a
    // navigation clears the application's hover after the new root is announced), the tile now under
    // the pointer is hovered and reported, so that the tooltip and the application never keep naming
    // a tile that is gone.
    if (m_mouseLocation && !m_rehoverPending) {
        m_rehoverPending = true;
        QMetaObject::invokeMethod(this, &TreemapCanvasView::rehover, Qt::QueuedConnection);
    }
}

void TreemapCanvasView::rehover() {
    m_rehoverPending = false;
    if (!m_mouseLocation)
        return;
    m_hoveredBlock = hitTest(*m_mouseLocation);
    highlightChanged();
    placeTooltip();
    Q_EMIT onHover(hoveredNode());
}

void TreemapCanvasView::setNodeLookup(NodeLookup lookup) {
    m_lookup = std::move(lookup);
    m_layers.setLookup(m_lookup);
    update();
}

void TreemapCanvasView::setCanNavigateUp(bool canNavigateUp) {
    m_canNavigateUp = canNavigateUp;
    m_navigateUp->setVisible(canNavigateUp);
    keepLabelsClear();
}

void TreemapCanvasView::setSelectedNodeID(const std::optional<QUuid>& id) {
    if (id == m_selectedNodeID)
        return;
    m_selectedNodeID = id;
    highlightChanged();
}

FileNodePtr TreemapCanvasView::lookup(const QUuid& id) const {
    return m_lookup ? m_lookup(id) : FileNodePtr();
}

FileNodePtr TreemapCanvasView::hoveredNode() const {
    return m_hoveredBlock ? lookup(m_hoveredBlock->nodeID) : FileNodePtr();
}

std::optional<TreemapRect> TreemapCanvasView::hitTest(const QPointF& point) const {
    if (const std::optional<qsizetype> index = TreemapInteraction::hitTest(m_blocks, point))
        return m_blocks[*index];
    return std::nullopt;
}

const std::optional<TreemapTooltip::Content>& TreemapCanvasView::tooltip() const {
    return m_tooltip->shownContent();
}

QRectF TreemapCanvasView::labelObstacle() const {
    return m_layers.labelObstacle();
}

QRectF TreemapCanvasView::tooltipRect() const {
    return tooltip() ? tooltip()->box : QRectF();
}

void TreemapCanvasView::placeTooltip() {
    if (!m_hoveredBlock || !m_mouseLocation) {
        m_tooltip->showContent(std::nullopt);
        return;
    }
    m_tooltip->showContent(
        TreemapTooltip::content(*m_hoveredBlock, hoveredNode().get(), *m_mouseLocation, width()));
}

TreemapLayers::Highlight TreemapCanvasView::currentHighlight() const {
    return {m_hoveredBlock ? std::optional<QUuid>(m_hoveredBlock->id) : std::nullopt, m_selectedNodeID};
}

void TreemapCanvasView::highlightChanged() {
    if (tilesSize() == size())
        update(m_layers.changedRegion(currentHighlight(), rect()));
    else
        update();
}

QSize TreemapCanvasView::tilesSize() const {
    return m_layoutSize.isEmpty() ? size() : m_layoutSize;
}

void TreemapCanvasView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QSize tiles = tilesSize();
    if (tiles == size()) {
        m_standIn = QImage();
        painter.drawImage(QPointF(0, 0), m_layers.frame(currentHighlight(), tiles, devicePixelRatioF()));
    } else {
        // On the way to the size the tiles were laid out for: the picture shown before, else those
        // tiles, stretched to the canvas.
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(rect()), m_standIn.isNull()
                                              ? m_layers.frame(currentHighlight(), tiles, devicePixelRatioF())
                                              : m_standIn);
        return;
    }
    // The other focus state's base is drawn once the event loop is idle, so that the first change
    // between some and no focus (the pointer entering the treemap, the first hover after a drill-down)
    // finds it ready.
    if (m_layers.lacksABase())
        m_prerender.start();
}

void TreemapCanvasView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeNavigateUp();
}

void TreemapCanvasView::hover(const QPointF& location) {
    m_mouseLocation = location;
    const std::optional<TreemapRect> hit = hitTest(location);
    if (hit && (!m_hoveredBlock || m_hoveredBlock->id != hit->id)) {
        m_hoveredBlock = hit;
        highlightChanged();
        Q_EMIT onHover(lookup(hit->nodeID));
    } else if (!hit && m_hoveredBlock) {
        m_hoveredBlock.reset();
        highlightChanged();
        Q_EMIT onHover({});
    }
    // Within one tile only the tooltip moves; the tiles' frame is not drawn again.
    placeTooltip();
}

void TreemapCanvasView::clearHover() {
    m_mouseLocation.reset();
    if (m_hoveredBlock) {
        m_hoveredBlock.reset();
        highlightChanged();
    }
    placeTooltip();
    Q_EMIT onHover({});
}

void TreemapCanvasView::click(const QPointF& location, Qt::KeyboardModifiers modifiers) {
    const std::optional<TreemapRect> hit = hitTest(location);
    if (!hit)
        return;
    const FileNodePtr node = lookup(hit->nodeID);
    if (!node)
        return;
    if (modifiers & Qt::ControlModifier)
        Q_EMIT onReveal(node);
    else if (node->isDirectory())
        Q_EMIT onDrillDown(node);
}

void TreemapCanvasView::mouseMoveEvent(QMouseEvent* event) {
    // The drag carries the tile hovered when it starts, the one pressed on, not the one the pointer
    // has reached by the time it passes the drag distance.
    if (m_pressLocation && (event->buttons() & Qt::LeftButton) &&
        (event->position() - *m_pressLocation).manhattanLength() >= QApplication::startDragDistance()) {
        m_pressLocation.reset();
        startDrag();
        return;
    }
    hover(event->position());
}

void TreemapCanvasView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        m_pressLocation = event->position();
    else
        QWidget::mousePressEvent(event);
}

void TreemapCanvasView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_pressLocation) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_pressLocation.reset();
    click(event->position(), event->modifiers());
}

void TreemapCanvasView::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    clearHover();
}

std::unique_ptr<QMenu> TreemapCanvasView::makeContextMenu() {
    auto menu = std::make_unique<TreemapContextMenu>(hoveredNode(), this);
    connect(menu.get(), &TreemapContextMenu::onCollect, this, &TreemapCanvasView::onCollect);
    connect(menu.get(), &TreemapContextMenu::onDrillDown, this, &TreemapCanvasView::onDrillDown);
    connect(menu.get(), &TreemapContextMenu::onCopyPath, this, &TreemapCanvasView::onCopyPath);
    connect(menu.get(), &TreemapContextMenu::onReveal, this, &TreemapCanvasView::onReveal);
    return menu;
}

void TreemapCanvasView::contextMenuEvent(QContextMenuEvent* event) {
    const std::unique_ptr<QMenu> menu = makeContextMenu();
    if (!menu->isEmpty())
        menu->exec(event->globalPos());
}

std::unique_ptr<QMimeData> TreemapCanvasView::makeDragData() const {
    auto data = std::make_unique<QMimeData>();
    data->setText(TreemapInteraction::dragText(m_hoveredBlock));
    return data;
}

QPixmap TreemapCanvasView::dragPreview() const {
    return TreemapDragPreview::make(hoveredNode().get(), devicePixelRatioF());
}

void TreemapCanvasView::startDrag() {
    auto* drag = new QDrag(this);
    drag->setMimeData(makeDragData().release());
    const QPixmap preview = dragPreview();
    drag->setPixmap(preview);
    drag->setHotSpot(QPoint(int(preview.deviceIndependentSize().width() / 2),
                            int(preview.deviceIndependentSize().height() / 2)));
    drag->exec(Qt::CopyAction);
}

} // namespace orvane
