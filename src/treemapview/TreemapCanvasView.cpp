#include "TreemapCanvasView.h"

#include "NavigateUpView.h"
#include "TreemapAccessible.h"
#include "TreemapContextMenu.h"
#include "TreemapDragPreview.h"
#include "model/FileNode.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <utility>

namespace orvane {

namespace {

constexpr int NavigateUpMargin = 10;

std::optional<TreemapInteraction::Direction> arrowDirection(int key) {
    switch (key) {
    case Qt::Key_Left:
        return TreemapInteraction::Direction::Left;
    case Qt::Key_Right:
        return TreemapInteraction::Direction::Right;
    case Qt::Key_Up:
        return TreemapInteraction::Direction::Up;
    case Qt::Key_Down:
        return TreemapInteraction::Direction::Down;
    default:
        return std::nullopt;
    }
}

} // namespace

TreemapCanvasView::TreemapCanvasView(QWidget* parent)
    : QWidget(parent), m_navigateUp(new NavigateUpView(this)), m_tooltip(new TreemapTooltip(this)),
      m_layers([this] {
          QMetaObject::invokeMethod(
              this,
              [this] {
                  if (m_awaitsTiles)
                      update();
              },
              Qt::QueuedConnection);
      }) {
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    TreemapAccessible::install();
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
    if (root != m_root) {
        m_rootChanged = true;
        m_cameFrom.reset();
        if (root && m_root && &root->tree() == &m_root->tree()) {
            for (const FileNode* node = m_root.get(); node && node->parent(); node = node->parent()) {
                if (node->parent() == root.get()) {
                    m_cameFrom = node->id();
                    break;
                }
            }
        }
        ++m_tilesGeneration;
        // Compared while the old root still holds its tree, whose memory a new tree may reuse.
        if (root && (!m_root || &root->tree() != &m_root->tree()))
            m_newTree = true;
    }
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
    setShownTiles();
    m_layoutSize = layoutSize.toSize();
    // Until a new tree's tiles are first shown, they are drawn beside the main thread.
    m_awaitsTiles = (m_awaitsTiles || m_newTree) && !blocks.isEmpty();
    m_newTree = false;
    // On its way to the new size (a side panel moving) the canvas goes on showing the picture it has,
    // stretched, and draws the new tiles once it gets there: drawing them all takes longer than a frame.
    // A picture of another tree is not shown meanwhile.
    if (tilesSize() == size() || m_awaitsTiles)
        m_standIn = QImage();
    else if (!m_layers.lastFrame().isNull())
        m_standIn = m_layers.lastFrame();
    m_layers.setBlocks(blocks);
    if (tilesSize() != size() || m_awaitsTiles)
        m_layers.drawAhead(currentHighlight().anyFocus(), tilesSize(), devicePixelRatioF());
    update();
    // Under a pointer at rest, or under the keyboard, the tiles changed: once the change that brought
    // them is complete (a navigation clears the application's hover after the new root is announced),
    // the tile now under the pointer, or the keyboard's tile, is hovered and reported, so that the
    // tooltip and the application never keep naming a tile that is gone.
    if ((m_mouseLocation || m_keyboardHovers) && !m_rehoverPending) {
        m_rehoverPending = true;
        QMetaObject::invokeMethod(this, &TreemapCanvasView::rehover, Qt::QueuedConnection);
    }
}

void TreemapCanvasView::setShownTiles() {
    m_shownTiles.clear();
    m_shownTileIndex.clear();
    for (qsizetype i = 0; i < m_blocks.size(); ++i) {
        if (TreemapInteraction::isShown(m_blocks[i])) {
            m_shownTileIndex.insert(m_blocks[i].id, m_shownTiles.size());
            m_shownTiles << i;
        }
    }
    ++m_tilesGeneration;
}

void TreemapCanvasView::rehover() {
    m_rehoverPending = false;
    if (m_keyboardHovers)
        m_hoveredBlock = keyboardTileAfterChange();
    else if (m_mouseLocation)
        m_hoveredBlock = hitTest(*m_mouseLocation);
    else
        return;
    m_rootChanged = false;
    highlightChanged();
    placeTooltip();
    Q_EMIT onHover(hoveredNode());
    if (m_keyboardHovers)
        announceCurrentTile();
}

std::optional<TreemapRect> TreemapCanvasView::keyboardTileAfterChange() const {
    if (m_hoveredBlock && !m_rootChanged) {
        if (const qsizetype index = shownTileIndex(m_hoveredBlock->id); index >= 0)
            return shownTile(index);
    }
    return firstKeyboardTile();
}

std::optional<TreemapRect> TreemapCanvasView::firstKeyboardTile() const {
    if (m_shownTiles.isEmpty())
        return std::nullopt;
    if (m_cameFrom) {
        for (const qsizetype index : m_shownTiles) {
            if (m_blocks[index].depth == 0 && m_blocks[index].nodeID == *m_cameFrom)
                return m_blocks[index];
        }
    }
    return shownTile(0);
}

bool TreemapCanvasView::isInCompanion(const QWidget* widget) const {
    return m_companion && widget && (widget == m_companion || m_companion->isAncestorOf(widget));
}

void TreemapCanvasView::hoverByKeyboard(const TreemapRect& block) {
    m_keyboardHovers = true;
    if (!std::exchange(m_keyboardEngaged, true))
        update(); // the focus ring
    m_rootChanged = false;
    const bool changed = !m_hoveredBlock || m_hoveredBlock->id != block.id;
    m_hoveredBlock = block;
    if (changed) {
        highlightChanged();
        Q_EMIT onHover(hoveredNode());
    }
    placeTooltip();
    announceCurrentTile();
}

void TreemapCanvasView::dropKeyboardHover() {
    m_keyboardHovers = false;
    if (m_mouseLocation)
        rehover();
    else
        clearHover();
}

void TreemapCanvasView::moveKeyboardTile(TreemapInteraction::Direction direction) {
    const qsizetype current = m_hoveredBlock ? shownTileIndex(m_hoveredBlock->id) : -1;
    if (current < 0) {
        if (const std::optional<TreemapRect> first = firstKeyboardTile())
            hoverByKeyboard(*first);
        return;
    }
    if (const std::optional<qsizetype> next =
            TreemapInteraction::neighbour(m_blocks, m_shownTiles[current], direction))
        hoverByKeyboard(m_blocks[*next]);
}

void TreemapCanvasView::announceCurrentTile() {
    if (!hasFocus() || !m_hoveredBlock)
        return;
    const qsizetype index = shownTileIndex(m_hoveredBlock->id);
    if (index < 0)
        return;
    QAccessibleEvent event(this, QAccessible::Focus);
    event.setChild(int(index));
    QAccessible::updateAccessibility(&event);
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

std::optional<QPointF> TreemapCanvasView::tooltipAnchor() const {
    if (!m_keyboardHovers)
        return m_mouseLocation;
    return m_hoveredBlock ? std::optional<QPointF>(m_hoveredBlock->rect.center()) : std::nullopt;
}

void TreemapCanvasView::placeTooltip() {
    const std::optional<QPointF> anchor = tooltipAnchor();
    // An open menu speaks for the tile itself; the tooltip would show under it.
    if (!m_hoveredBlock || !anchor || m_isMenuOpen) {
        m_tooltip->showContent(std::nullopt);
        return;
    }
    m_tooltip->showContent(TreemapTooltip::content(*m_hoveredBlock, hoveredNode().get(), *anchor, width()));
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

bool TreemapCanvasView::tilesDrawn() {
    const bool anyFocus = currentHighlight().anyFocus();
    const QSize tiles = tilesSize();
    const qreal ratio = devicePixelRatioF();
    if (m_layers.isReady(anyFocus, tiles, ratio))
        return true;
    // Drawn ahead for another size, pixel ratio or focus state, or dropped by a change since.
    if (!m_layers.isDrawingAhead(anyFocus, tiles, ratio))
        m_layers.drawAhead(anyFocus, tiles, ratio);
    return false;
}

void TreemapCanvasView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QSize tiles = tilesSize();
    m_awaitsTiles = m_awaitsTiles && !tilesDrawn();
    if (m_awaitsTiles) {
        TreemapPainter::drawBackground(painter, size());
    } else if (tiles == size()) {
        m_standIn = QImage();
        painter.drawImage(QPointF(0, 0), m_layers.frame(currentHighlight(), tiles, devicePixelRatioF()));
        // The other focus state's base is drawn ahead once the event loop is idle, so that the first
        // change between some and no focus (the pointer entering the treemap, the first hover after a
        // drill-down) finds it ready, or nearly.
        if (m_layers.lacksABase())
            m_prerender.start();
    } else {
        // On the way to the size the tiles were laid out for: the picture shown before, else those
        // tiles, stretched to the canvas.
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(rect()), m_standIn.isNull()
                                              ? m_layers.frame(currentHighlight(), tiles, devicePixelRatioF())
                                              : m_standIn);
    }
    // As desktops do: the ring marks the focus only while the keyboard works the canvas.
    if (showsFocusRing())
        TreemapPainter::drawFocusRing(painter, size(), palette().color(QPalette::Highlight));
}

void TreemapCanvasView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeNavigateUp();
}

void TreemapCanvasView::hover(const QPointF& location) {
    // A pointer at rest under a keyboard hover leaves it alone: moves without movement come when
    // widgets appear or vanish under it.
    if (m_keyboardHovers && m_mouseLocation == location)
        return;
    m_keyboardHovers = false;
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

void TreemapCanvasView::click(const std::optional<TreemapRect>& hit, Qt::KeyboardModifiers modifiers) {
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
    // The pointer takes over from the keyboard, and the focus ring goes until a key is pressed.
    if (std::exchange(m_keyboardEngaged, false))
        update();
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
    click(hitTest(event->position()), event->modifiers());
}

void TreemapCanvasView::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    // The keyboard's tile stays when the pointer goes; the pointer's own hover goes with it.
    if (m_keyboardHovers) {
        m_mouseLocation.reset();
        return;
    }
    clearHover();
}

void TreemapCanvasView::keyPressEvent(QKeyEvent* event) {
    constexpr Qt::KeyboardModifiers shortcutModifiers =
        Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    const std::optional<TreemapInteraction::Direction> direction = arrowDirection(event->key());
    if (direction && !(event->modifiers() & shortcutModifiers)) {
        moveKeyboardTile(*direction);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The keyboard keeps its tile: after a drill-down it is the new folder's first.
        if (m_hoveredBlock)
            hoverByKeyboard(*m_hoveredBlock);
        click(m_hoveredBlock, event->modifiers());
        return;
    case Qt::Key_Backspace:
        if (!m_canNavigateUp)
            break;
        m_keyboardHovers = true;
        if (!std::exchange(m_keyboardEngaged, true))
            update(); // the focus ring
        Q_EMIT onNavigateUp();
        return;
    case Qt::Key_Menu:
        requestContextMenuAtCurrentTile();
        return;
    case Qt::Key_F10:
        if (event->modifiers() != Qt::ShiftModifier)
            break;
        requestContextMenuAtCurrentTile();
        return;
    case Qt::Key_Delete:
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
    update(); // the focus ring
    // Focus by Tab or a shortcut shows a current tile at once. Focus given back with the window or
    // after a menu leaves the keyboard as it was; focus by a click, by the program or with the
    // window at start-up shows no tile until a key is pressed.
    switch (event->reason()) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
        m_keyboardEngaged = true;
        break;
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
        break;
    default:
        m_keyboardEngaged = false;
    }
    if (!m_keyboardEngaged)
        return;
    if (m_hoveredBlock)
        announceCurrentTile();
    else if (const std::optional<TreemapRect> first = firstKeyboardTile())
        hoverByKeyboard(*first);
}

void TreemapCanvasView::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    m_keyboardEngaged = false;
    if (m_keyboardHovers && isInCompanion(QApplication::focusWidget())) {
        // Kept while the focus stays in the companion; dropped once it goes on elsewhere.
        connect(qApp, &QApplication::focusChanged, this, &TreemapCanvasView::followFocusInCompanion,
                Qt::UniqueConnection);
        return;
    }
    if (m_keyboardHovers)
        dropKeyboardHover();
}

void TreemapCanvasView::followFocusInCompanion(QWidget*, QWidget* now) {
    // No focus widget: the window lost the focus for a while; a popup: a menu opened from there.
    if (!now || isInCompanion(now) || now->window()->windowType() == Qt::Popup)
        return;
    disconnect(qApp, &QApplication::focusChanged, this, &TreemapCanvasView::followFocusInCompanion);
    if (now != this && m_keyboardHovers)
        dropKeyboardHover();
}

std::unique_ptr<QMenu> TreemapCanvasView::makeContextMenu() {
    auto menu = std::make_unique<TreemapContextMenu>(hoveredNode(), this);
    connect(menu.get(), &TreemapContextMenu::onCollect, this, &TreemapCanvasView::onCollect);
    connect(menu.get(), &TreemapContextMenu::onDrillDown, this, &TreemapCanvasView::onDrillDown);
    connect(menu.get(), &TreemapContextMenu::onCopyPath, this, &TreemapCanvasView::onCopyPath);
    connect(menu.get(), &TreemapContextMenu::onReveal, this, &TreemapCanvasView::onReveal);
    return menu;
}

void TreemapCanvasView::openContextMenu(const QPoint& globalPosition) {
    const std::unique_ptr<QMenu> menu = makeContextMenu();
    if (menu->isEmpty())
        return;
    m_isMenuOpen = true;
    placeTooltip();
    menu->exec(globalPosition);
    m_isMenuOpen = false;
    placeTooltip();
}

void TreemapCanvasView::requestContextMenuAtCurrentTile() {
    // The Menu key can come twice, as the key and as the context menu event some platforms make of
    // it: together they open one menu, once both have arrived.
    if (m_contextMenuRequested)
        return;
    m_contextMenuRequested = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_contextMenuRequested = false;
            if (m_hoveredBlock)
                openContextMenu(mapToGlobal(m_hoveredBlock->rect.center().toPoint()));
        },
        Qt::QueuedConnection);
}

void TreemapCanvasView::contextMenuEvent(QContextMenuEvent* event) {
    if (event->reason() == QContextMenuEvent::Keyboard)
        requestContextMenuAtCurrentTile();
    else
        openContextMenu(event->globalPos());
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
