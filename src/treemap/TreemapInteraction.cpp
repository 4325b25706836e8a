/*
 * Geometry and text helpers for the treemap that keep no state between calls. neighbour reduces
 * each tile to two intervals, one along the move and one across it, so a single comparison serves
 * all four directions. hitTest searches the list from its end, so a later block wins where blocks
 * overlap. For the tooltip, one helper derives a centre from the pointer and another fits a box
 * around a given centre into the view.
 */
#include "TreemapInteraction.h"

#include "TreemapStyle.h"
#include "model/NodeIdText.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace orvane::TreemapInteraction {

namespace {

// Positions of the grapheme boundaries of `text`, 0 and text.size() included.
QList<qsizetype> graphemeBoundaries(const QString& text) {
    QList<qsizetype> boundaries{0};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    // The finder returns -1 past the end, which stops the loop; an empty text leaves just the 0.
    for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary())
        boundaries << at;
    return boundaries;
}

// An interval along one axis.
struct Span {
    double low = 0;
    double high = 0;
    double centre() const { return (low + high) / 2; }
};

// `rect` along `direction`, flipped for Left and Up so that "beyond" always means larger values.
Span along(const QRectF& rect, Direction direction) {
    switch (direction) {
    case Direction::Left:
        // For Left, a tile from x 10 to 30 becomes -30 to -10, and one from 0 to 10 becomes -10 to
        // 0, so the second begins where the first ends.
        return {-rect.right(), -rect.left()};
    case Direction::Right:
        return {rect.left(), rect.right()};
    case Direction::Up:
        return {-rect.bottom(), -rect.top()};
    case Direction::Down:
        return {rect.top(), rect.bottom()};
    }
    return {};
}

Span across(const QRectF& rect, Direction direction) {
    if (direction == Direction::Left || direction == Direction::Right)
        return {rect.top(), rect.bottom()};
    return {rect.left(), rect.right()};
}

} // namespace

bool isShown(const TreemapRect& block) {
    return TreemapStyle::isShown(block.rect, block.depth == 0);
}

std::optional<qsizetype> neighbour(const QList<TreemapRect>& blocks, qsizetype from, Direction direction) {
    if (from < 0 || from >= blocks.size())
        return std::nullopt;
    const TreemapRect& current = blocks[from];
    const Span currentAlong = along(current.rect, direction);
    const Span currentAcross = across(current.rect, direction);
    // Compared in this order: does not overlap across, gap, misalignment of the centres.
    using Rank = std::tuple<bool, double, double>;
    std::optional<Rank> bestRank;
    std::optional<qsizetype> best;
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        const TreemapRect& candidate = blocks[i];
        if (i == from || candidate.depth != current.depth || !isShown(candidate))
            continue;
        const Span candidateAlong = along(candidate.rect, direction);
        // A candidate must begin at or beyond the current tile's far edge; the tolerance still
        // admits one that reaches slightly back over it.
        if (candidateAlong.low < currentAlong.high - NeighbourTolerance)
            continue;
        const Span candidateAcross = across(candidate.rect, direction);
        // Negative when the spans are apart, and then its size is the distance: 0 to 10 against 14
        // to 20 gives -4, which adds 4 to the gap.
        const double overlap = std::min(candidateAcross.high, currentAcross.high) -
                               std::max(candidateAcross.low, currentAcross.low);
        const double gap = std::max(candidateAlong.low - currentAlong.high, 0.0) + std::max(-overlap, 0.0);
        // false sorts before true, so a tile straight ahead but 50 away beats a diagonal one 2
        // away.
        const Rank rank{overlap <= NeighbourTolerance, gap,
                        std::abs(candidateAcross.centre() - currentAcross.centre())};
        // Strictly less, so of equally ranked tiles the earliest in the list stays.
        if (!bestRank || rank < *bestRank) {
            bestRank = rank;
            best = i;
        }
    }
    return best;
}

std::optional<qsizetype> hitTest(const QList<TreemapRect>& blocks, const QPointF& point) {
    for (qsizetype i = blocks.size() - 1; i >= 0; --i) {
        // A block narrower than twice HitShrink ends up with its right edge left of its left edge,
        // and no point hits it.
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
    // Cutting at grapheme boundaries keeps combined characters whole. The kept count must not
    // exceed the number of characters, or these lookups leave the list.
    const qsizetype headEnd = boundaries[TooltipNameKeptCharacters];
    const qsizetype tailStart = boundaries[characters - TooltipNameKeptCharacters];
    return name.left(headEnd) + QStringLiteral("...") + name.mid(tailStart);
}

QPointF tooltipCenter(const QPointF& pointer, double viewWidth) {
    // The right limit is applied last and wins in a narrow view: a width of 500 holds x between
    // 100 and 400, but a width of 150 gives 50.
    const double x = std::min(std::max(pointer.x() + 22.0, 100.0), viewWidth - 100.0);
    const double y = std::max(pointer.y() - 44.0, 30.0);
    return {x, y};
}

QRectF tooltipBox(const QPointF& center, const QSizeF& size, double viewWidth) {
    // Here the left edge wins: a box wider than the view starts at 0 and runs over on the right.
    // With centre 400, width 240 and view 500, left moves from 280 to 260.
    const double left = std::max(std::min(center.x() - size.width() / 2, viewWidth - size.width()), 0.0);
    const double top = std::max(center.y() - size.height() / 2, 0.0);
    return {QPointF(left, top), size};
}

QString dragText(const std::optional<TreemapRect>& hovered) {
    return hovered ? NodeIdText::write(hovered->nodeID) : QString();
}

} // namespace orvane::TreemapInteraction
