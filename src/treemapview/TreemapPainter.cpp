/*
 * Paints a treemap in separate passes: background, tiles and focus ring are independent calls that
 * share no state but the painter. Within the tile pass, draw filters blocks by region and hands
 * each remaining one to drawTile, which resolves its node, layers fill, header, gloss and outlines
 * over one rounded shape, and ends with drawLabel. The style rules decide which layers a tile is
 * big enough for. Fonts and the label obstacle are the state kept between calls, and drawing only
 * reads them.
 */
#include "TreemapPainter.h"

#include "model/ByteFormatter.h"
#include "model/DisplayName.h"
#include "model/FileNode.h"
#include "style/Colors.h"
#include "style/Theme.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace orvane {

namespace {

// A rectangle with its two top corners rounded and its bottom corners square.
QPainterPath topRoundedRect(const QRectF& rect, double radius) {
    // The radius is held to half the width and the full height, so the two arcs can meet but not
    // overlap: a radius of 8 on a strip 12 wide and 20 high becomes 6.
    const double r = std::clamp(radius, 0.0, std::min(rect.width() / 2, rect.height()));
    QPainterPath path;
    path.moveTo(rect.bottomLeft());
    path.lineTo(rect.left(), rect.top() + r);
    // Qt measures arc angles counter-clockwise from three o'clock, so 180 with a sweep of -90 runs
    // clockwise from the left edge to the top; the second arc goes on from the top to the right
    // edge.
    path.arcTo(QRectF(rect.left(), rect.top(), 2 * r, 2 * r), 180, -90);
    path.lineTo(rect.right() - r, rect.top());
    path.arcTo(QRectF(rect.right() - 2 * r, rect.top(), 2 * r, 2 * r), 90, -90);
    path.lineTo(rect.bottomRight());
    path.closeSubpath();
    return path;
}

} // namespace

TreemapPainter::TreemapPainter() : m_sizeFont(Theme::font(9, QFont::Medium)) {
    // Pixel sizes are whole numbers in Qt: a label's fractional size is rounded to one of these.
    for (std::size_t i = 0; i < m_nameFonts.size(); ++i)
        m_nameFonts[i] = Theme::font(int(TreemapStyle::MinLabelFontSize) + int(i), QFont::Bold, -0.3);
}

void TreemapPainter::drawBackground(QPainter& painter, const QSizeF& size) {
    QLinearGradient gradient(QPointF(0, 0), QPointF(size.width(), size.height()));
    gradient.setColorAt(0, QColor::fromRgbF(0.07f, 0.07f, 0.10f));
    gradient.setColorAt(1, QColor::fromRgbF(0.10f, 0.10f, 0.15f));
    QPainterPath shape;
    shape.addRoundedRect(QRectF(QPointF(0, 0), size), BackgroundRadius, BackgroundRadius);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shape, gradient);
}

void TreemapPainter::drawFocusRing(QPainter& painter, const QSizeF& size, const QColor& color) {
    // With a width of 2 the path lies 1 inside the edge and its radius drops from 8 to 7, so the
    // stroke's outer side follows the background's own corner.
    const double middle = FocusRingWidth / 2; // the line is centred on its path
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, FocusRingWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(QPointF(0, 0), size).adjusted(middle, middle, -middle, -middle),
                            BackgroundRadius - middle, BackgroundRadius - middle);
}

void TreemapPainter::draw(QPainter& painter, const QList<TreemapRect>& blocks, const NodeResolver& resolver,
                          const Highlight& highlight, const QRectF& region) const {
    const bool anyFocus = highlight.anyFocus();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (const TreemapRect& block : blocks) {
        // Tiles that merely touch the region along an edge do not intersect it and are skipped
        // too.
        if (!region.isNull() && !block.rect.intersects(region))
            continue;
        // Hover is matched by tile id but selection by node id. An unset id equals no block's id,
        // so no tile is highlighted by default.
        drawTile(painter, block, resolver, highlight.hoveredID == block.id,
                 highlight.selectedID == block.nodeID, anyFocus);
    }
}

void TreemapPainter::drawTile(QPainter& painter, const TreemapRect& block, const NodeResolver& resolver,
                              bool isHovered, bool isSelected, bool anyFocus) const {
    // Tiles too small to draw are dropped before the resolver is called, which saves a lookup for
    // them.
    if (!TreemapStyle::isDrawn(block.rect))
        return;
    const FileNodePtr node = resolver ? resolver(block.nodeID) : FileNodePtr();
    // For an unknown node the saturation of 0 makes the hue irrelevant, and every tint derived
    // below stays grey because it only scales that saturation.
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

    // The whole shape is filled first and the later layers are blended over it, so their order
    // matters. The opacity depends on anyFocus as well, so a change of highlight can alter tiles
    // that are not highlighted themselves.
    painter.fillPath(shape,
                     Colors::scaledAlpha(TreemapStyle::fillColor(hue, saturation, brightness, isFolder),
                                         TreemapStyle::fillOpacity(isFolder, highlighted, anyFocus)));

    if (TreemapStyle::hasHeader(topLevel, isFolder, inner.height())) {
        const QRectF strip(inner.topLeft(), QSizeF(inner.width(), TreemapStyle::HeaderHeight));
        // The strip is a lighter, less saturated form of the tile's colour. The cap keeps it below
        // full brightness: 0.5 becomes 0.62, while 0.9 would give 1.02 and is held at 0.95.
        painter.fillPath(topRoundedRect(strip, radius),
                         TreemapStyle::hsb(hue, saturation * 0.6, std::min(brightness + 0.12, 0.95),
                                           highlighted ? 0.45 : 0.28));
        const double y = inner.top() + TreemapStyle::HeaderHeight;
        painter.setPen(QPen(TreemapStyle::hsb(hue, saturation * 0.4, 0.7, 0.2), 0.5));
        painter.drawLine(QPointF(inner.left() + 6, y), QPointF(inner.right() - 6, y));
    }

    if (TreemapStyle::hasGloss(topLevel, inner.height())) {
        const double height = TreemapStyle::glossHeight(inner.height());
        // The gloss is inset by 1 and its radius reduced by 1 to stay concentric with the tile's
        // corners. Its box ends 1 below the end of the gradient, where the last, fully transparent
        // colour carries on.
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
        // A stroke is centred on its path, so half the border's width falls outside the inner
        // rectangle.
        painter.strokePath(shape, QPen(QBrush(gradient), border.width));
    }

    if (isSelected) {
        // The narrower blue line is drawn over the wider white one, which leaves a white rim of
        // (2.5 - 1.5) / 2 = 0.5 on both sides. Swapping the two would bury the blue. Selection
        // takes precedence when the tile is hovered as well.
        painter.strokePath(shape, QPen(Colors::white(0.85), 2.5));
        painter.strokePath(shape, QPen(Colors::scaledAlpha(Theme::blue(), 0.5), 1.5));
    } else if (isHovered) {
        painter.strokePath(shape, QPen(Colors::white(0.55), 1.2));
    }

    // The label comes last so that no outline crosses it. It gets a plain pointer to the node,
    // which the handle above keeps alive for the call.
    if (TreemapStyle::hasLabel(topLevel, inner.size()))
        drawLabel(painter, block, inner, node.get(), hue, saturation);
}

void TreemapPainter::drawLabel(QPainter& painter, const TreemapRect& block, const QRectF& inner,
                               const FileNode* node, double hue, double saturation) const {
    const double available = TreemapStyle::labelRoom(inner.width());
    const QString name = DisplayName::of(block.name);
    // The size is worked out from the room and the number of characters, not from measured text,
    // so a name can still turn out too wide; it is measured next and cut with an ellipsis when
    // drawn.
    const double fontSize = TreemapStyle::labelFontSize(available, TreemapStyle::characterCount(name));
    // The index is the distance in whole pixels from the smallest size: if that were 9, a size of
    // 11.6 would round to 12 and pick index 3. The size must stay within the style's label range,
    // or the index leaves the array.
    const QFont& nameFont =
        m_nameFonts[std::size_t(std::lround(fontSize) - std::lround(TreemapStyle::MinLabelFontSize))];
    const QFontMetricsF nameMetrics(nameFont);
    const double textWidth = std::min(nameMetrics.horizontalAdvance(name), available);
    const double textHeight = std::min(nameMetrics.height(), 20.0);

    const std::optional<QRectF> placed =
        TreemapStyle::namePill(inner, textWidth, textHeight, m_labelObstacle);
    // No place was found for the pill, so the tile gets neither name nor size.
    if (!placed)
        return;
    const QRectF& pill = *placed;
    QPainterPath pillShape;
    pillShape.addRoundedRect(pill, 5, 5);
    painter.fillPath(pillShape, TreemapStyle::hsb(hue, saturation * 0.3, 0.15, 0.6));
    painter.strokePath(pillShape, QPen(Colors::white(0.08), 0.5));

    const double paddingX = TreemapStyle::PillExtraWidth / 2;
    const QRectF nameRect(pill.left() + paddingX, pill.top() + 2, pill.width() - 2 * paddingX, textHeight);
    painter.setFont(nameFont);
    painter.setPen(Colors::white(0.92));
    painter.drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
                     nameMetrics.elidedText(name, Qt::ElideRight, nameRect.width()));

    // The size comes from the node alone, so a tile with an unknown node shows just its name.
    if (!node)
        return;
    const double room = TreemapStyle::sizeTextRoom(inner.right(), pill.right());
    if (!TreemapStyle::hasSizeText(room))
        return;
    painter.setFont(m_sizeFont);
    painter.setPen(Colors::white(0.52));
    // The size text starts 6 to the right of the pill and takes the room left over there, so it
    // depends on where the pill was placed.
    const QRectF sizeRect(pill.right() + 6, pill.top() + 4, room, textHeight);
    painter.drawText(
        sizeRect, Qt::AlignLeft | Qt::AlignTop,
        QFontMetricsF(m_sizeFont).elidedText(ByteFormatter::format(node->size()), Qt::ElideRight, room));
}

} // namespace orvane
