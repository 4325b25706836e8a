#include "TreemapLayers.h"

#include <QPainter>
#include <QThreadPool>

#include <cmath>
#include <memory>

namespace orvane {

namespace {

Q_GLOBAL_STATIC(QThreadPool, drawingPool)

} // namespace

QThreadPool& TreemapLayers::pool() {
    return *drawingPool();
}

TreemapLayers::TreemapLayers(std::function<void()> drawnAhead) : m_drawnAhead(std::move(drawnAhead)) {}

void TreemapLayers::setBlocks(const QList<TreemapRect>& blocks, const QSize& layoutSize,
                              const QSize& viewSize, qreal ratio, bool anyFocus) {
    m_layoutSize = layoutSize;
    m_awaitsTiles = (m_awaitsTiles || m_newTree) && !blocks.isEmpty();
    m_newTree = false;
    // On its way to the new size (a side panel moving) the view goes on showing the picture it has,
    // stretched, and the new tiles are drawn once it gets there: drawing them all takes longer than a
    // frame. A picture of another tree is not shown meanwhile.
    const QSize tiles = tilesSize(viewSize);
    if (tiles == viewSize || m_awaitsTiles)
        m_standIn = QImage();
    else if (!m_frame.isNull())
        m_standIn = m_frame;
    setTiles(blocks);
    if (tiles != viewSize || m_awaitsTiles)
        drawAhead(anyFocus, tiles, ratio);
}

void TreemapLayers::setTiles(const QList<TreemapRect>& blocks) {
    m_blocks = blocks;
    m_blockIndex.clear();
    m_blockIndex.reserve(m_blocks.size());
    for (qsizetype i = 0; i < m_blocks.size(); ++i)
        m_blockIndex.insert(m_blocks[i].id, i);
    changed();
}

void TreemapLayers::setResolver(NodeResolver resolver) {
    m_resolver = std::move(resolver);
    changed();
}

bool TreemapLayers::setLabelObstacle(const QRectF& obstacle) {
    if (obstacle == m_painter.labelObstacle())
        return false;
    m_painter.setLabelObstacle(obstacle);
    changed();
    return true;
}

TreemapLayers::~TreemapLayers() {
    abandonAhead();
    for (Ahead& ahead : m_abandoned)
        ahead.finished.wait();
}

void TreemapLayers::changed() {
    ++m_generation;
    abandonAhead();
    drop();
}

void TreemapLayers::abandonAhead() {
    std::erase_if(m_abandoned, [](const Ahead& ahead) {
        return ahead.finished.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    if (m_ahead)
        m_abandoned.push_back(std::move(*m_ahead));
    m_ahead.reset();
}

void TreemapLayers::drop() {
    m_hasBase[0] = false;
    m_hasBase[1] = false;
    m_frame = QImage();
}

void TreemapLayers::prepareLayer(QImage& layer, const QSize& size, qreal ratio) {
    const QSize pixels(int(std::ceil(size.width() * ratio)), int(std::ceil(size.height() * ratio)));
    if (layer.size() != pixels || !layer.isDetached())
        layer = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
}

void TreemapLayers::drawBase(QImage& layer, const TreemapPainter& painter, const QList<TreemapRect>& blocks,
                             const NodeResolver& resolver, const QSize& size, bool anyFocus) {
    QPainter layerPainter(&layer);
    TreemapPainter::drawBackground(layerPainter, size);
    // Any focus without a highlighted tile: an identifier that no tile has dims every tile.
    const Highlight highlight{anyFocus ? std::optional<QUuid>(QUuid()) : std::nullopt, std::nullopt};
    painter.draw(layerPainter, blocks, resolver, highlight);
}

void TreemapLayers::renderBase(bool anyFocus) {
    QImage& layer = m_base[anyFocus ? 1 : 0];
    prepareLayer(layer, m_size, m_ratio);
    drawBase(layer, m_painter, m_blocks, m_resolver, m_size, anyFocus);
    m_hasBase[anyFocus ? 1 : 0] = true;
}

QList<QRect> TreemapLayers::highlightRects(const Highlight& highlight, const QRect& bounds) const {
    // Whole pixels, so that a clip to them has no partly covered edge.
    QList<QRect> rects;
    for (const std::optional<QUuid>& id : {highlight.hoveredID, highlight.selectedID})
        if (id && m_blockIndex.contains(*id))
            rects << (m_blocks[m_blockIndex.value(*id)].rect.toAlignedRect() & bounds);
    return rects;
}

const QImage& TreemapLayers::frame(const Highlight& highlight, const QSize& size, qreal ratio) {
    // Resized, or moved to a screen of another pixel ratio: every layer is drawn again.
    if (size != m_size || ratio != m_ratio)
        drop();
    m_size = size;
    m_ratio = ratio;
    if (!m_frame.isNull() && highlight == m_frameHighlight)
        return m_frame;

    // Only the highlighted tiles differ from the base: what lies in their rectangles is drawn again,
    // over the base when the focus state changed, else over the last frame, where the rectangles of
    // the tiles highlighted before are drawn again as well.
    const QRect bounds(QPoint(0, 0), m_size);
    QList<QRect> regions = highlightRects(highlight, bounds);
    if (m_frame.isNull() || highlight.anyFocus() != m_frameHighlight.anyFocus()) {
        if (!m_hasBase[highlight.anyFocus() ? 1 : 0] && !takeAhead(highlight.anyFocus()))
            renderBase(highlight.anyFocus());
        m_frame = m_base[highlight.anyFocus() ? 1 : 0];
    } else {
        regions += highlightRects(m_frameHighlight, bounds);
    }
    m_frameHighlight = highlight;
    if (regions.isEmpty())
        return m_frame;
    QPainter painter(&m_frame);
    for (const QRect& region : regions) {
        // Every tile reaching into the region's pixels is drawn again, from the background up.
        painter.setClipRect(region);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(region, Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        TreemapPainter::drawBackground(painter, m_size);
        m_painter.draw(painter, m_blocks, m_resolver, highlight, region);
    }
    return m_frame;
}

bool TreemapLayers::paint(QPainter& painter, const Highlight& highlight, const QSize& viewSize, qreal ratio) {
    const QSize tiles = tilesSize(viewSize);
    m_awaitsTiles = m_awaitsTiles && !frameReady(highlight.anyFocus(), tiles, ratio);
    if (m_awaitsTiles) {
        TreemapPainter::drawBackground(painter, viewSize);
        return false;
    }
    if (tiles == viewSize) {
        m_standIn = QImage();
        painter.drawImage(QPointF(0, 0), frame(highlight, tiles, ratio));
        return lacksABase();
    }
    // On the way to the size the tiles were laid out for: the picture shown before, else those tiles,
    // stretched to the view.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(QPointF(0, 0), viewSize),
                      m_standIn.isNull() ? frame(highlight, tiles, ratio) : m_standIn);
    return false;
}

bool TreemapLayers::frameReady(bool anyFocus, const QSize& size, qreal ratio) {
    if (isReady(anyFocus, size, ratio))
        return true;
    // Drawn ahead for another size, pixel ratio or focus state, or dropped by a change since.
    if (!isDrawingAhead(anyFocus, size, ratio))
        drawAhead(anyFocus, size, ratio);
    return false;
}

QRegion TreemapLayers::changedRegion(const Highlight& now, const QRect& bounds) const {
    if (m_frame.isNull() || now.anyFocus() != m_frameHighlight.anyFocus() ||
        tilesSize(bounds.size()) != bounds.size())
        return bounds;
    QRegion changed;
    for (const QRect& rect : highlightRects(m_frameHighlight, bounds) + highlightRects(now, bounds))
        changed += rect;
    return changed;
}

bool TreemapLayers::lacksABase() const {
    return m_hasBase[0] != m_hasBase[1];
}

void TreemapLayers::completeBases(const QSize& viewSize, qreal ratio) {
    const QSize size = tilesSize(viewSize);
    if (!lacksABase() || size != m_size || ratio != m_ratio)
        return;
    const bool anyFocus = !m_hasBase[1];
    if (!isDrawingAhead(anyFocus, size, ratio))
        drawAhead(anyFocus, size, ratio);
}

void TreemapLayers::drawAhead(bool anyFocus, const QSize& size, qreal ratio) {
    // The drawing thread reads nothing of this object, and no node through the application's resolver,
    // which may change meanwhile: it gets its own copies and the nodes themselves.
    auto nodes = std::make_shared<QHash<QUuid, FileNodePtr>>();
    if (m_resolver) {
        for (const TreemapRect& block : std::as_const(m_blocks))
            if (FileNodePtr node = m_resolver(block.nodeID))
                nodes->insert(block.nodeID, std::move(node));
    }
    abandonAhead();
    auto promise = std::make_shared<std::promise<QImage>>();
    auto finished = std::make_shared<std::promise<void>>();
    m_ahead =
        Ahead{promise->get_future(), finished->get_future(), nodes, size, ratio, anyFocus, m_generation};
    pool().start([promise, finished, drawn = m_drawnAhead, nodes = nodes.get(), painter = m_painter,
                  blocks = m_blocks, size, ratio, anyFocus] {
        QImage image;
        prepareLayer(image, size, ratio);
        drawBase(
            image, painter, blocks, [nodes](const QUuid& id) { return nodes->value(id); }, size, anyFocus);
        promise->set_value(std::move(image));
        if (drawn)
            drawn();
        finished->set_value();
    });
}

bool TreemapLayers::isFor(const Ahead& ahead, bool anyFocus, const QSize& size, qreal ratio) const {
    return ahead.generation == m_generation && ahead.size == size && ahead.ratio == ratio &&
           ahead.anyFocus == anyFocus;
}

bool TreemapLayers::isReady(bool anyFocus, const QSize& size, qreal ratio) const {
    if (size == m_size && ratio == m_ratio && m_hasBase[anyFocus ? 1 : 0])
        return true;
    return isDrawingAhead(anyFocus, size, ratio) &&
           m_ahead->image.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

bool TreemapLayers::isDrawingAhead(bool anyFocus, const QSize& size, qreal ratio) const {
    return m_ahead && isFor(*m_ahead, anyFocus, size, ratio);
}

bool TreemapLayers::takeAhead(bool anyFocus) {
    if (!m_ahead)
        return false;
    if (!isFor(*m_ahead, anyFocus, m_size, m_ratio)) {
        abandonAhead();
        return false;
    }
    m_base[anyFocus ? 1 : 0] = m_ahead->image.get();
    m_hasBase[anyFocus ? 1 : 0] = true;
    // Its thread may still be telling of the image.
    abandonAhead();
    return true;
}

} // namespace orvane
