#pragma once

#include "TreemapRect.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

namespace orvane {

// The pointer and keyboard rules of the treemap as pure functions: which tile a point hits, which tile
// an arrow key moves to, what the hover tooltip says and where it goes, what a drag carries. Lengths
// are device-independent pixels.
namespace TreemapInteraction {

// A point within this distance of a tile's edge falls through to the enclosing tile.
constexpr double HitShrink = 2.0;
// Names longer than this are shortened to their first and last 14 characters around "...".
constexpr qsizetype MaxTooltipNameCharacters = 32;
constexpr qsizetype TooltipNameKeptCharacters = 14;

// Index of the last tile in `blocks` whose rectangle, shrunk by 2 on every side, contains `point`:
// in pre-order that is the deepest tile under the point. Empty when none does.
std::optional<qsizetype> hitTest(const QList<TreemapRect>& blocks, const QPointF& point);

// Whether the tile shows anything (TreemapStyle::isShown): only such tiles are reached by keyboard.
bool isShown(const TreemapRect& block);

enum class Direction { Left, Right, Up, Down };

// Where an arrow key in `direction` moves from blocks[from]: to a shown tile of the same depth lying
// beyond that side of it (it may start up to NeighbourTolerance inside). Tiles that overlap it across
// the direction come first; among those, and otherwise, the one with the smallest gap wins, then the
// one whose centre is best aligned with its centre, then the earlier one. Empty when there is none.
constexpr double NeighbourTolerance = 0.5;
std::optional<qsizetype> neighbour(const QList<TreemapRect>& blocks, qsizetype from, Direction direction);

QString tooltipName(const QString& name);
// Centre of the tooltip for the pointer at `pointer` in a view `viewWidth` wide; the bottom edge and
// the view's height are not considered.
QPointF tooltipCenter(const QPointF& pointer, double viewWidth);

// The box of a tooltip `size` big centred at `center` (tooltipCenter) in a view `viewWidth` wide, moved
// sideways by the least that keeps it whole in the view (to the left edge when it is wider than the
// view) and never above the view's top.
QRectF tooltipBox(const QPointF& center, const QSizeF& size, double viewWidth);

// A drag's text: the hovered tile's node identifier as NodeIdText writes it, or empty.
QString dragText(const std::optional<TreemapRect>& hovered);

} // namespace TreemapInteraction

} // namespace orvane
