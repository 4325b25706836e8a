/*
 * Feeds pointer, keyboard and focus events to the hover state, carries out the changes it hands
 * back, and paints the tiles through prepared layers. Most handlers end in apply(), which turns a
 * change into repaints, the onHover signal, tooltip placement and accessibility announcements.
 * Clicks, keys and menu entries leave as signals, carrying a node resolved at that moment from the
 * tile's node id. Work that has to wait for the events at hand, such as hovering again after new
 * tiles, is queued to the event loop.
 */
#include "TreemapCanvasView.h"

#include "NavigateUpView.h"
#include "TreemapAccessible.h"
#include "TreemapContextMenu.h"
#include "TreemapDragPreview.h"
#include "model/FileNode.h"
#include "treemap/TreemapInteraction.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

#include <utility>

namespace orvane {

TreemapCanvasView::TreemapCanvasView(QWidget* parent)
    : QWidget(parent), m_navigateUp(new NavigateUpView(this)), m_tooltip(new TreemapTooltip(this)),
      m_layers([this] {
          // Queued on the canvas, so that the repaint is asked for from its event loop and not
          // from inside the layers' call, and is dropped if the canvas is destroyed first.
          QMetaObject::invokeMethod(
              this,
              [this] {
                  // Asked again when the queued call runs, since the wait for tiles may be over by
                  // then.
                  if (m_layers.awaitsTiles())
                      update();
              },
              Qt::QueuedConnection);
      }),
      m_menu(this, {[this] { return makeContextMenu(); }, [this] { return hoveredCenterOnScreen(); },
                    [this] { placeTooltip(); }}) {
    // Without this, move events would come only while a button is held, and plain hovering would
    // go unnoticed.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    TreemapAccessible::install();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_prerender.setSingleShot(true);
    // A zero interval fires once the pending events are handled, and restarting a single-shot
    // timer before then still gives one run.
    m_prerender.setInterval(0);
    connect(&m_prerender, &QTimer::timeout, this,
            [this] { m_layers.completeBases(size(), devicePixelRatioF()); });
    m_navigateUp->hide();
    connect(m_navigateUp, &QAbstractButton::clicked, this, &TreemapCanvasView::onNavigateUp);
}

TreemapCanvasView::~TreemapCanvasView() = default;

void TreemapCanvasView::setRoot(const FileNodePtr& root) {
    // Everything in this block needs the old root, so it runs before m_root is replaced. Going
    // from a/b/c up to a, for example, the folder left is b.
    if (root != m_root) {
        // Going up, the folder just left is the child of the new one that holds the old one.
        const FileNode* left = m_root && root ? root->childToward(*m_root) : nullptr;
        m_hover.folderChanged(left ? std::optional(left->id()) : std::nullopt);
        m_tiles.folderChanged();
        // Compared while the old root still holds its tree, whose memory a new tree may reuse.
        if (root && (!m_root || &root->tree() != &m_root->tree()))
            m_layers.expectNewTree();
    }
    m_root = root;
    m_navigateUp->setText(root ? root->displayName() : QString());
    placeNavigateUp();
}

void TreemapCanvasView::placeNavigateUp() {
    // Placed first, because keepLabelsClear() reads the geometry this sets.
    m_navigateUp->placeInCorner();
    keepLabelsClear();
}

void TreemapCanvasView::keepLabelsClear() {
    // While the control is hidden the obstacle is an empty rectangle, and labels may use the
    // corner.
    if (m_layers.setLabelObstacle(m_canNavigateUp ? QRectF(m_navigateUp->geometry()) : QRectF()))
        update();
}

void TreemapCanvasView::setBlocks(const QList<TreemapRect>& blocks, const QSizeF& layoutSize) {
    m_tiles.setBlocks(blocks);
    m_layers.setBlocks(blocks, layoutSize.toSize(), size(), devicePixelRatioF(),
                       currentHighlight().anyFocus());
    update();
    // Under a pointer at rest, or under the keyboard, the tiles changed: once the change that brought
    // them is complete (a navigation clears the application's hover after the new root is announced),
    // the tile now under the pointer, or the keyboard's tile, is hovered and reported, so that the
    // tooltip and the application never keep naming a tile that is gone.
    if (m_hover.tilesChanged())
        QMetaObject::invokeMethod(this, &TreemapCanvasView::rehover, Qt::QueuedConnection);
}

void TreemapCanvasView::rehover() {
    apply(m_hover.rehover());
}

// The hover state has already changed when this runs, so hoveredBlock() and hoveredNode() give the
// new tile. The flags are independent, and several can be set at once.
void TreemapCanvasView::apply(const TreemapHover::Change& change) {
    if (change.ring)
        update();
    if (change.highlight)
        highlightChanged();
    // The handle is empty when no tile is hovered or the resolver doesn't know the node.
    if (change.report)
        Q_EMIT onHover(hoveredNode());
    if (change.tooltip)
        placeTooltip();
    if (change.announce)
        TreemapAccessible::announceFocusedTile(this);
    if (change.watchCompanion)
        m_companion.watch();
}

void TreemapCanvasView::setNodeResolver(NodeResolver resolver) {
    m_resolver = std::move(resolver);
    // Given the member, as the parameter was emptied by the move above.
    m_layers.setResolver(m_resolver);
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

FileNodePtr TreemapCanvasView::resolve(const QUuid& id) const {
    return m_resolver ? m_resolver(id) : FileNodePtr();
}

FileNodePtr TreemapCanvasView::hoveredNode() const {
    return hoveredBlock() ? resolve(hoveredBlock()->nodeID) : FileNodePtr();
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
    // An open menu speaks for the tile itself; the tooltip would show under it.
    m_tooltip->showFor(hoveredBlock(), hoveredNode().get(),
                       m_menu.isOpen() ? std::nullopt : m_hover.tooltipAnchor());
}

TreemapLayers::Highlight TreemapCanvasView::currentHighlight() const {
    // The two ids differ in kind: the hover is a tile's id, the selection a node's.
    return {hoveredBlock() ? std::optional<QUuid>(hoveredBlock()->id) : std::nullopt, m_selectedNodeID};
}

void TreemapCanvasView::highlightChanged() {
    // The region is worked out against the last frame painted, so several changes before one paint
    // are still covered: from A to B to C, both updates include A.
    update(m_layers.changedRegion(currentHighlight(), rect()));
}

void TreemapCanvasView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The timer puts off drawing a missing base until after this paint, so that the paint doesn't
    // wait for it.
    if (m_layers.paint(painter, currentHighlight(), size(), devicePixelRatioF()))
        m_prerender.start();
    // As desktops do: the ring marks the focus only while the keyboard works the canvas.
    if (showsFocusRing())
        TreemapPainter::drawFocusRing(painter, size(), palette().color(QPalette::Highlight));
}

void TreemapCanvasView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeNavigateUp();
}

// Shared by the mouse and the Enter keys. Control reveals files and folders alike; without it a
// folder is drilled into and a file does nothing.
void TreemapCanvasView::click(const std::optional<TreemapRect>& hit, Qt::KeyboardModifiers modifiers) {
    if (!hit)
        return;
    const FileNodePtr node = resolve(hit->nodeID);
    if (!node)
        return;
    if (modifiers & Qt::ControlModifier)
        Q_EMIT onReveal(node);
    else if (node->isDirectory())
        Q_EMIT onDrillDown(node);
}

void TreemapCanvasView::mouseMoveEvent(QMouseEvent* event) {
    if (m_drag.startsDrag(*event))
        TreemapDragStarter::run(this, makeDragData(), dragPreview());
    else
        apply(m_hover.pointerMoved(event->position()));
}

void TreemapCanvasView::mousePressEvent(QMouseEvent* event) {
    apply(m_hover.pointerPressed());
    if (!m_drag.pressed(*event))
        QWidget::mousePressEvent(event);
}

void TreemapCanvasView::mouseReleaseEvent(QMouseEvent* event) {
    // The tile is looked up at the release position, not taken from the hover, which the keyboard
    // may have moved elsewhere.
    if (m_drag.clicks(*event))
        click(m_tiles.hitTest(event->position()), event->modifiers());
    else
        QWidget::mouseReleaseEvent(event);
}

void TreemapCanvasView::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    apply(m_hover.pointerLeft());
}

void TreemapCanvasView::keyPressEvent(QKeyEvent* event) {
    constexpr Qt::KeyboardModifiers shortcutModifiers =
        Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    const std::optional<TreemapInteraction::Direction> direction = TreemapHover::arrowDirection(event->key());
    // Shift is not among these modifiers, so Shift with an arrow still moves between tiles, while
    // Control with an arrow falls through to the window.
    if (direction && !(event->modifiers() & shortcutModifiers)) {
        apply(m_hover.arrowPressed(*direction));
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        apply(m_hover.activated());
        // Read after activated() has been applied, so that the click acts on the tile current by
        // then.
        click(hoveredBlock(), event->modifiers());
        return;
    case Qt::Key_Backspace:
        if (!m_canNavigateUp)
            break;
        // Told before the signal goes out, because a directly connected receiver may set the new
        // root before the emit returns.
        apply(m_hover.navigatedUp());
        Q_EMIT onNavigateUp();
        return;
    case Qt::Key_Menu:
        m_menu.keyPressed();
        return;
    case Qt::Key_F10:
        // An exact comparison: F10 alone or with further modifiers goes on to the window.
        if (event->modifiers() != Qt::ShiftModifier)
            break;
        m_menu.keyPressed();
        return;
    case Qt::Key_Delete:
        // The key counts as handled even when there is no node to collect.
        if (const FileNodePtr node = hoveredNode())
            Q_EMIT onCollect(node);
        return;
    default:
        break;
    }
    // Not handled: the key goes on to the window (Escape goes up there).
    QWidget::keyPressEvent(event);
}

void TreemapCanvasView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    apply(m_hover.focusGained(event->reason()));
}

void TreemapCanvasView::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    // Qt has already moved the focus when this event arrives, so focusWidget() is the widget
    // gaining it, or null when the application loses the focus.
    apply(m_hover.focusLost(event->reason(), m_companion.holds(QApplication::focusWidget())));
}

std::unique_ptr<QMenu> TreemapCanvasView::makeContextMenu() {
    // With no known node hovered the menu is made without entries, and callers must expect an
    // empty one.
    auto menu = std::make_unique<TreemapContextMenu>(hoveredNode(), this);
    connect(menu.get(), &TreemapContextMenu::onCollect, this, &TreemapCanvasView::onCollect);
    connect(menu.get(), &TreemapContextMenu::onDrillDown, this, &TreemapCanvasView::onDrillDown);
    connect(menu.get(), &TreemapContextMenu::onCopyPath, this, &TreemapCanvasView::onCopyPath);
    connect(menu.get(), &TreemapContextMenu::onReveal, this, &TreemapCanvasView::onReveal);
    return menu;
}

std::optional<QPoint> TreemapCanvasView::hoveredCenterOnScreen() const {
    if (!hoveredBlock())
        return std::nullopt;
    return mapToGlobal(hoveredBlock()->rect.center().toPoint());
}

void TreemapCanvasView::contextMenuEvent(QContextMenuEvent* event) {
    m_menu.contextMenuEvent(*event);
}

std::unique_ptr<QMimeData> TreemapCanvasView::makeDragData() const {
    auto data = std::make_unique<QMimeData>();
    data->setText(TreemapInteraction::dragText(hoveredBlock()));
    return data;
}

QPixmap TreemapCanvasView::dragPreview() const {
    return TreemapDragPreview::make(hoveredNode().get(), devicePixelRatioF());
}

} // namespace orvane
