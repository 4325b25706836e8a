#include "TreemapInteraction.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace orvane::TreemapInteraction {

namespace {

// Positions of the grapheme boundaries of `text`, 0 and text.size() included.
QList<qsizetype> graphemeBoundaries(const QString& text) {
    QList<qsizetype> boundaries{0};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary())
        boundaries << at;
    return boundaries;
}

} // namespace

std::optional<qsizetype> hitTest(const QList<TreemapRect>& blocks, const QPointF& point) {
    for (qsizetype i = blocks.size() - 1; i >= 0; --i) {
        const QRectF shrunk = blocks[i].rect.adjusted(HitShrink, HitShrink, -HitShrink, -HitShrink);
        // Half-open like the rectangles themselves, so that two neighbours never both claim a point.
        if (point.x() >= shrunk.left() && point.x() < shrunk.right() && point.y() >= shrunk.top() &&
            point.y() < shrunk.bottom())
            return i;
    }
    return std::nullopt;
}

QString tooltipName(const QString& name) {
    const QList<qsizetype> boundaries = graphemeBoundaries(name);
    const qsizetype characters = boundaries.size() - 1;
    if (characters <= MaxTooltipNameCharacters)
        return name;
    const qsizetype headEnd = boundaries[TooltipNameKeptCharacters];
    const qsizetype tailStart = boundaries[characters - TooltipNameKeptCharacters];
    return name.left(headEnd) + QStringLiteral("...") + name.mid(tailStart);
}

QPointF tooltipCenter(const QPointF& pointer, double viewWidth) {
    const double x = std::min(std::max(pointer.x() + 22.0, 100.0), viewWidth - 100.0);
    const double y = std::max(pointer.y() - 44.0, 30.0);
    return {x, y};
}

QRectF tooltipBox(const QPointF& center, const QSizeF& size, double viewWidth) {
    const double left = std::max(std::min(center.x() - size.width() / 2, viewWidth - size.width()), 0.0);
    const double top = std::max(center.y() - size.height() / 2, 0.0);
    return {QPointF(left, top), size};
}

QString dragText(const std::optional<TreemapRect>& hovered) {
    if (!hovered)
        return {};
    return hovered->nodeID.toString(QUuid::WithoutBraces).toUpper();
}

} // namespace orvane::TreemapInteraction
