#include "TreemapCanvasView.h"

#include "NavigateUpView.h"
#include "model/ByteFormatter.h"
#include "model/FileNode.h"
#include "style/Colors.h"
#include "style/Icons.h"
#include "style/Theme.h"
#include "system/ClipboardService.h"
#include "system/FileManagerService.h"
#include "treemap/TreemapInteraction.h"
#include "treemap/TreemapStyle.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QFile>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace orvane {

namespace {

constexpr double BackgroundRadius = 8;
constexpr double NavigateUpMargin = 10;

// A rectangle with its two top corners rounded and its bottom corners square.
QPainterPath topRoundedRect(const QRectF& rect, double radius) {
    const double r = std::clamp(radius, 0.0, std::min(rect.width() / 2, rect.height()));
    QPainterPath path;
    path.moveTo(rect.bottomLeft());
    path.lineTo(rect.left(), rect.top() + r);
    path.arcTo(QRectF(rect.left(), rect.top(), 2 * r, 2 * r), 180, -90);
    path.lineTo(rect.right() - r, rect.top());
    path.arcTo(QRectF(rect.right() - 2 * r, rect.top(), 2 * r, 2 * r), 90, -90);
    path.lineTo(rect.bottomRight());
    path.closeSubpath();
    return path;
}

// The padded row of the drag preview on the regular material.
QPixmap previewPixmap(const QSizeF& contentSize, qreal ratio,
                      const std::function<void(QPainter&)>& paintContent) {
    constexpr double padding = 8;
    const QSizeF size = contentSize + QSizeF(2 * padding, 2 * padding);
    QPixmap pixmap((size * ratio).toSize());
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::regularMaterial());
    painter.drawRoundedRect(QRectF(QPointF(0, 0), size), 8, 8);
    painter.translate(padding, padding);
    paintContent(painter);
    return pixmap;
}

// The tooltip's two lines.
QFont tooltipNameFont() {
    return Theme::font(12, QFont::Bold, -0.2);
}
QFont tooltipSizeFont() {
    return Theme::font(11);
}
constexpr double TooltipMaxContentWidth = 200;
constexpr double TooltipPaddingX = 12;
constexpr double TooltipPaddingY = 8;
constexpr double TooltipLineSpacing = 3;

// The tooltip as its own layer, so that it lies above the navigate-up control as well as the tiles,
// and so that moving it repaints only the tiles it uncovers. Pointer events pass through it.
class TooltipLayer final : public QWidget {
public:
    explicit TooltipLayer(TreemapCanvasView& canvas) : QWidget(&canvas), m_canvas(canvas) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.translate(-pos());
        m_canvas.drawTooltip(painter);
    }

private:
    const TreemapCanvasView& m_canvas;
};

} // namespace

void TreemapCanvasView::drawBackground(QPainter& painter, const QSizeF& size) {
    QLinearGradient gradient(QPointF(0, 0), QPointF(size.width(), size.height()));
    gradient.setColorAt(0, QColor::fromRgbF(0.07f, 0.07f, 0.10f));
    gradient.setColorAt(1, QColor::fromRgbF(0.10f, 0.10f, 0.15f));
    QPainterPath shape;
    shape.addRoundedRect(QRectF(QPointF(0, 0), size), BackgroundRadius, BackgroundRadius);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shape, gradient);
}

TreemapCanvasView::TreemapCanvasView(FileManagerService& fileManager, ClipboardService& clipboard,
                                     QWidget* parent)
    : QWidget(parent), m_fileManager(fileManager), m_clipboard(clipboard),
      m_navigateUp(new NavigateUpView(this)), m_tooltipLayer(new TooltipLayer(*this)) {
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_prerender.setSingleShot(true);
    m_prerender.setInterval(0);
    connect(&m_prerender, &QTimer::timeout, this, &TreemapCanvasView::prerenderBases);
    m_navigateUp->hide();
    connect(m_navigateUp, &QAbstractButton::clicked, this, [this] { Q_EMIT onNavigateUp(); });
}

TreemapCanvasView::~TreemapCanvasView() = default;

void TreemapCanvasView::setRoot(const FileNodePtr& root) {
    m_root = root;
    m_navigateUp->setText(root ? root->displayName() : QString());
    placeNavigateUp();
}

void TreemapCanvasView::placeNavigateUp() {
    m_navigateUp->setMaximumWidth(std::max(0, width() - 2 * int(NavigateUpMargin)));
    m_navigateUp->adjustSize();
    m_navigateUp->move(int(NavigateUpMargin), int(NavigateUpMargin));
}

void TreemapCanvasView::setBlocks(const QList<TreemapRect>& blocks) {
    m_blocks = blocks;
    m_blockIndex.clear();
    m_blockIndex.reserve(m_blocks.size());
    for (qsizetype i = 0; i < m_blocks.size(); ++i)
        m_blockIndex.insert(m_blocks[i].id, i);
    invalidateLayers();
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
    Q_EMIT onHover(m_hoveredBlock ? lookup(m_hoveredBlock->nodeID) : FileNodePtr());
}

void TreemapCanvasView::setNodeLookup(NodeLookup lookup) {
    m_lookup = std::move(lookup);
    invalidateLayers();
}

void TreemapCanvasView::setCanNavigateUp(bool canNavigateUp) {
    m_canNavigateUp = canNavigateUp;
    m_navigateUp->setVisible(canNavigateUp);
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

std::optional<TreemapRect> TreemapCanvasView::hitTest(const QPointF& point) const {
    if (const std::optional<qsizetype> index = TreemapInteraction::hitTest(m_blocks, point))
        return m_blocks[*index];
    return std::nullopt;
}

TreemapCanvasView::Tooltip TreemapCanvasView::hoverTooltip(const TreemapRect& block, const QPointF& location,
                                                           const QSizeF& size) const {
    QString name;
    quint64 bytes = 0;
    if (const FileNodePtr node = lookup(block.nodeID)) {
        name = node->displayName();
        bytes = node->size();
    } else {
        name = QFile::decodeName(block.name);
        bytes = block.size;
    }
    return {TreemapInteraction::tooltipName(name), ByteFormatter::format(bytes),
            TreemapInteraction::tooltipCenter(location, size.width())};
}

QRectF TreemapCanvasView::tooltipRect() const {
    if (!m_hoveredBlock || !m_mouseLocation)
        return {};
    const Tooltip tooltip = hoverTooltip(*m_hoveredBlock, *m_mouseLocation, size());
    const QFontMetricsF nameMetrics(tooltipNameFont());
    const QFontMetricsF sizeMetrics(tooltipSizeFont());
    const double contentWidth = std::min(std::max(nameMetrics.horizontalAdvance(tooltip.name),
                                                  sizeMetrics.horizontalAdvance(tooltip.sizeText)),
                                         TooltipMaxContentWidth);
    const QSizeF box(contentWidth + 2 * TooltipPaddingX,
                     nameMetrics.height() + TooltipLineSpacing + sizeMetrics.height() + 2 * TooltipPaddingY);
    return {tooltip.center - QPointF(box.width() / 2, box.height() / 2), box};
}

void TreemapCanvasView::drawTooltip(QPainter& painter) const {
    const QRectF box = tooltipRect();
    if (box.isEmpty())
        return;
    const Tooltip tooltip = hoverTooltip(*m_hoveredBlock, *m_mouseLocation, size());
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape = box.adjusted(0.25, 0.25, -0.25, -0.25); // the border lies inside the box
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::ultraThinMaterial());
    painter.drawRoundedRect(box, 8, 8);
    painter.setPen(QPen(Colors::white(0.12), 0.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(shape, 7.75, 7.75);

    const QRectF content = box.adjusted(TooltipPaddingX, TooltipPaddingY, -TooltipPaddingX, -TooltipPaddingY);
    const QFont nameFont = tooltipNameFont();
    const QFontMetricsF nameMetrics(nameFont);
    painter.setFont(nameFont);
    painter.setPen(Theme::primary());
    painter.drawText(QRectF(content.topLeft(), QSizeF(content.width(), nameMetrics.height())),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     nameMetrics.elidedText(tooltip.name, Qt::ElideRight, content.width()));
    const QFont sizeFont = tooltipSizeFont();
    painter.setFont(sizeFont);
    painter.setPen(Theme::secondary());
    painter.drawText(QRectF(content.left(), content.top() + nameMetrics.height() + TooltipLineSpacing,
                            content.width(), QFontMetricsF(sizeFont).height()),
                     Qt::AlignLeft | Qt::AlignVCenter, tooltip.sizeText);
}

void TreemapCanvasView::draw(QPainter& painter, const std::optional<QUuid>& hoveredID,
                             const std::optional<QUuid>& selectedID, const QRectF& region) const {
    const bool anyFocus = hoveredID.has_value() || selectedID.has_value();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (const TreemapRect& block : m_blocks) {
        if (!region.isNull() && !block.rect.intersects(region))
            continue;
        drawTile(painter, block, hoveredID == block.id, selectedID == block.nodeID, anyFocus);
    }
}

void TreemapCanvasView::drawTile(QPainter& painter, const TreemapRect& block, bool isHovered, bool isSelected,
                                 bool anyFocus) const {
    if (!TreemapStyle::isDrawn(block.rect))
        return;
    const FileNodePtr node = lookup(block.nodeID);
    const double hue = node ? node->assignedHue() : 0.0;
    const double saturation = node ? node->assignedSaturation() : 0.0;
    const double brightness = node ? node->assignedBrightness() : 0.5;
    const bool isFolder = node ? node->isDirectory() : true;
    const bool highlighted = isHovered || isSelected;
    const bool topLevel = block.depth == 0;

    const QRectF inner = TreemapStyle::innerRect(block.rect, topLevel);
    if (inner.isEmpty())
        return;
    const double radius = TreemapStyle::cornerRadius(topLevel);
    QPainterPath shape;
    shape.addRoundedRect(inner, radius, radius);

    painter.fillPath(shape,
                     Colors::scaledAlpha(TreemapStyle::fillColor(hue, saturation, brightness, isFolder),
                                         TreemapStyle::fillOpacity(isFolder, highlighted, anyFocus)));

    if (TreemapStyle::hasHeader(topLevel, isFolder, inner.height())) {
        const QRectF strip(inner.topLeft(), QSizeF(inner.width(), TreemapStyle::HeaderHeight));
        painter.fillPath(topRoundedRect(strip, radius),
                         TreemapStyle::hsb(hue, saturation * 0.6, std::min(brightness + 0.12, 0.95),
                                           highlighted ? 0.45 : 0.28));
        const double y = inner.top() + TreemapStyle::HeaderHeight;
        painter.setPen(QPen(TreemapStyle::hsb(hue, saturation * 0.4, 0.7, 0.2), 0.5));
        painter.drawLine(QPointF(inner.left() + 6, y), QPointF(inner.right() - 6, y));
    }

    if (TreemapStyle::hasGloss(topLevel, inner.height())) {
        const double height = TreemapStyle::glossHeight(inner.height());
        const QRectF gloss(inner.left() + 1, inner.top() + 1, inner.width() - 2, height);
        QLinearGradient gradient(QPointF(inner.center().x(), inner.top()),
                                 QPointF(inner.center().x(), inner.top() + height));
        const QColor shine = TreemapStyle::hsb(hue, saturation * 0.4, 0.95, 0.15);
        gradient.setColorAt(0, shine);
        gradient.setColorAt(1, Colors::scaledAlpha(shine, 0));
        painter.fillPath(topRoundedRect(gloss, radius - 1), gradient);
    }

    if (const TreemapStyle::Border border = TreemapStyle::border(isSelected, isHovered, topLevel);
        border.width > 0) {
        QLinearGradient gradient(QPointF(inner.center().x(), inner.top()),
                                 QPointF(inner.center().x(), inner.bottom()));
        gradient.setColorAt(0, TreemapStyle::hsb(hue, saturation * 0.5, 0.85, border.opacity));
        gradient.setColorAt(1, TreemapStyle::hsb(hue, saturation * 0.3, 0.5, border.opacity * 0.25));
        painter.strokePath(shape, QPen(QBrush(gradient), border.width));
    }

    if (isSelected) {
        painter.strokePath(shape, QPen(Colors::white(0.85), 2.5));
        painter.strokePath(shape, QPen(Colors::scaledAlpha(Theme::blue(), 0.5), 1.5));
    } else if (isHovered) {
        painter.strokePath(shape, QPen(Colors::white(0.55), 1.2));
    }

    if (TreemapStyle::hasLabel(topLevel, inner.size()))
        drawLabel(painter, block, inner, node.get(), hue, saturation);
}

void TreemapCanvasView::drawLabel(QPainter& painter, const TreemapRect& block, const QRectF& inner,
                                  const FileNode* node, double hue, double saturation) const {
    const double available = inner.width() - 20;
    const QString name = QFile::decodeName(block.name);
    // Pixel sizes are whole numbers in Qt; the rule's fractional size is rounded.
    const double fontSize = TreemapStyle::labelFontSize(available, TreemapStyle::characterCount(name));
    const QFont nameFont = Theme::font(int(std::lround(fontSize)), QFont::Bold, -0.3);
    const QFontMetricsF nameMetrics(nameFont);
    const double textWidth = std::min(nameMetrics.horizontalAdvance(name), available);
    const double textHeight = std::min(nameMetrics.height(), 20.0);

    const QRectF pill(inner.left() + 8, inner.top() + 4, std::min(textWidth + 14, available), textHeight + 8);
    QPainterPath pillShape;
    pillShape.addRoundedRect(pill, 5, 5);
    painter.fillPath(pillShape, TreemapStyle::hsb(hue, saturation * 0.3, 0.15, 0.6));
    painter.strokePath(pillShape, QPen(Colors::white(0.08), 0.5));

    const QRectF nameRect(pill.left() + 7, pill.top() + 2, pill.width() - 14, textHeight);
    painter.setFont(nameFont);
    painter.setPen(Colors::white(0.92));
    painter.drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
                     nameMetrics.elidedText(name, Qt::ElideRight, nameRect.width()));

    if (!node)
        return;
    const double room = TreemapStyle::sizeTextRoom(inner.right(), pill.right());
    if (!TreemapStyle::hasSizeText(room))
        return;
    const QFont sizeFont = Theme::font(9, QFont::Medium);
    painter.setFont(sizeFont);
    painter.setPen(Colors::white(0.52));
    const QRectF sizeRect(pill.right() + 6, pill.top() + 4, room, textHeight);
    painter.drawText(
        sizeRect, Qt::AlignLeft | Qt::AlignTop,
        QFontMetricsF(sizeFont).elidedText(ByteFormatter::format(node->size()), Qt::ElideRight, room));
}

QImage TreemapCanvasView::newLayer() const {
    const qreal ratio = devicePixelRatioF();
    QImage layer(QSize(int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio))),
                 QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    return layer;
}

QImage TreemapCanvasView::renderBase(bool anyFocus) const {
    QImage layer = newLayer();
    QPainter painter(&layer);
    drawBackground(painter, size());
    // Any focus without a highlighted tile: an identifier that no tile has dims every tile.
    const std::optional<QUuid> focus = anyFocus ? std::optional<QUuid>(QUuid()) : std::nullopt;
    draw(painter, focus, std::nullopt);
    return layer;
}

TreemapCanvasView::Highlight TreemapCanvasView::currentHighlight() const {
    return {m_hoveredBlock ? std::optional<QUuid>(m_hoveredBlock->id) : std::nullopt, m_selectedNodeID};
}

QList<QRect> TreemapCanvasView::highlightRects(const Highlight& highlight) const {
    // Whole pixels, so that a clip to them has no partly covered edge.
    QList<QRect> rects;
    for (const std::optional<QUuid>& id : {highlight.hoveredID, highlight.selectedID})
        if (id && m_blockIndex.contains(*id))
            rects << (m_blocks[m_blockIndex.value(*id)].rect.toAlignedRect() & rect());
    return rects;
}

const QImage& TreemapCanvasView::frame() {
    // Moved to a screen of another pixel ratio: every layer is drawn again at the new one.
    if (m_layerRatio != devicePixelRatioF())
        dropLayers();
    m_layerRatio = devicePixelRatioF();
    const Highlight wanted = currentHighlight();
    if (!m_frame.isNull() && wanted == m_frameHighlight)
        return m_frame;

    // Only the highlighted tiles differ from the base: what lies in their rectangles is drawn again,
    // over the base when the focus state changed, else over the last frame, where the rectangles of
    // the tiles highlighted before are drawn again as well.
    QList<QRect> regions = highlightRects(wanted);
    if (m_frame.isNull() || wanted.anyFocus() != m_frameHighlight.anyFocus()) {
        QImage& base = m_base[wanted.anyFocus() ? 1 : 0];
        if (base.isNull())
            base = renderBase(wanted.anyFocus());
        m_frame = base;
        // The other base is drawn once the event loop is idle, so that the first change between some
        // and no focus (the pointer entering the treemap, the first hover after a drill-down) finds it
        // ready.
        if (m_base[wanted.anyFocus() ? 0 : 1].isNull())
            m_prerender.start();
    } else {
        regions += highlightRects(m_frameHighlight);
    }
    m_frameHighlight = wanted;
    if (regions.isEmpty())
        return m_frame;
    QPainter painter(&m_frame);
    for (const QRect& region : regions) {
        // Every tile reaching into the region's pixels is drawn again, from the background up.
        painter.setClipRect(region);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(region, Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        drawBackground(painter, size());
        draw(painter, wanted.hoveredID, wanted.selectedID, region);
    }
    return m_frame;
}

void TreemapCanvasView::prerenderBases() {
    // Only while one base is there and matches the widget: a change since the last frame dropped both.
    if ((m_base[0].isNull() && m_base[1].isNull()) || m_layerRatio != devicePixelRatioF())
        return;
    for (const bool anyFocus : {false, true})
        if (m_base[anyFocus ? 1 : 0].isNull())
            m_base[anyFocus ? 1 : 0] = renderBase(anyFocus);
}

void TreemapCanvasView::dropLayers() {
    m_base[0] = QImage();
    m_base[1] = QImage();
    m_frame = QImage();
}

void TreemapCanvasView::invalidateLayers() {
    dropLayers();
    update();
}

void TreemapCanvasView::highlightChanged() {
    // Without a frame, or when the focus state changes (which dims or brightens every tile), the whole
    // view is painted again; otherwise only the tiles highlighted before and now.
    const Highlight now = currentHighlight();
    if (m_frame.isNull() || now.anyFocus() != m_frameHighlight.anyFocus()) {
        update();
        return;
    }
    for (const QRect& rect : highlightRects(m_frameHighlight) + highlightRects(now))
        update(rect);
}

void TreemapCanvasView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), frame());
}

void TreemapCanvasView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    invalidateLayers();
    placeNavigateUp();
}

void TreemapCanvasView::placeTooltip() {
    const QRect box = tooltipRect().toAlignedRect().adjusted(-1, -1, 1, 1);
    if (box.isEmpty()) {
        m_tooltipLayer->hide();
        return;
    }
    m_tooltipLayer->setGeometry(box);
    m_tooltipLayer->update();
    m_tooltipLayer->show();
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
        m_fileManager.reveal(node->path());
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
    auto menu = std::make_unique<QMenu>(this);
    const FileNodePtr node = m_hoveredBlock ? lookup(m_hoveredBlock->nodeID) : FileNodePtr();
    if (!node)
        return menu;
    const auto addItem = [&](const char* symbol, const QString& title, auto&& action) {
        menu->addAction(Icons::tintedIcon(QLatin1String(symbol), Theme::primary()), title, this, action);
    };
    addItem("trash", QStringLiteral("Collect for Deletion"), [this, node] { Q_EMIT onCollect(node); });
    if (node->isDirectory())
        addItem("arrow.down.circle", QStringLiteral("Drill Down"),
                [this, node] { Q_EMIT onDrillDown(node); });
    menu->addSeparator();
    addItem("doc.on.doc", QStringLiteral("Copy Path"),
            [this, node] { m_clipboard.copyText(node->displayPath()); });
    addItem("folder", QStringLiteral("Show in File Manager"),
            [this, node] { m_fileManager.reveal(node->path()); });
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
    const qreal ratio = devicePixelRatioF();
    const FileNodePtr node = m_hoveredBlock ? lookup(m_hoveredBlock->nodeID) : FileNodePtr();
    if (!node) {
        const QFont font = Theme::font(11, QFont::Medium);
        const QString text = QStringLiteral("Drag to collector");
        const QFontMetricsF metrics(font);
        return previewPixmap(QSizeF(metrics.horizontalAdvance(text), metrics.height()), ratio,
                             [&](QPainter& painter) {
                                 painter.setFont(font);
                                 painter.setPen(Theme::primary());
                                 painter.drawText(QPointF(0, metrics.ascent()), text);
                             });
    }

    constexpr int iconSize = 14;
    constexpr double spacing = 6;
    const QFont nameFont = Theme::font(13, QFont::Bold, -0.3);
    const QFont sizeFont = Theme::font(11);
    const QFontMetricsF nameMetrics(nameFont);
    const QFontMetricsF sizeMetrics(sizeFont);
    const QString name = node->displayName();
    const QString sizeText = ByteFormatter::format(node->size());
    const double nameWidth = nameMetrics.horizontalAdvance(name);
    const double height = std::max<double>({double(iconSize), nameMetrics.height(), sizeMetrics.height()});
    const QSizeF content(iconSize + spacing + nameWidth + spacing + sizeMetrics.horizontalAdvance(sizeText),
                         height);
    const QPixmap icon =
        Icons::tinted(node->isDirectory() ? QStringLiteral("folder.fill") : QStringLiteral("doc.fill"),
                      iconSize, Theme::secondary(), ratio);
    return previewPixmap(content, ratio, [&](QPainter& painter) {
        painter.drawPixmap(QPointF(0, (height - iconSize) / 2), icon);
        double x = iconSize + spacing;
        painter.setFont(nameFont);
        painter.setPen(Theme::primary());
        painter.drawText(QRectF(x, 0, nameWidth, height), Qt::AlignLeft | Qt::AlignVCenter, name);
        x += nameWidth + spacing;
        painter.setFont(sizeFont);
        painter.setPen(Theme::secondary());
        painter.drawText(QRectF(x, 0, content.width() - x, height), Qt::AlignLeft | Qt::AlignVCenter,
                         sizeText);
    });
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
