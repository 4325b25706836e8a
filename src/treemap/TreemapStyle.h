#pragma once

#include <QColor>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace orvane {

// The decisions of the treemap drawing, as small pure functions: which tile is drawn at all, which
// gets a header strip, a gloss or a label, with which opacity, border and label size. Lengths are
// device-independent pixels; hues are in turns.
namespace TreemapStyle {

// Tiles this thin or thinner are not drawn.
constexpr double MinDrawnSide = 1.5;
// The header strip of a top-level folder and the separator line under it.
constexpr double HeaderHeight = 26.0;
constexpr double MinHeaderInnerHeight = 36.0;
// Labels (name pill and size text) need an interior larger than this.
constexpr double MinLabelInnerWidth = 60.0;
constexpr double MinLabelInnerHeight = 32.0;
constexpr double MinGlossInnerHeight = 18.0;
constexpr double MinLabelFontSize = 9.0;
constexpr double MaxLabelFontSize = 12.0;
// The size text beside the name pill needs more room than this.
constexpr double MinSizeTextRoom = 25.0;

// Whether a tile is drawn at all: tiles MinDrawnSide wide or high, or less, are not.
bool isDrawn(const QRectF& rect);

// Inset of the tile's shape from its rectangle, and the shape's corner radius.
double inset(bool topLevel);
double cornerRadius(bool topLevel);
// `rect` inset for its level; a tile whose interior is empty (width or height <= 0) is skipped.
QRectF innerRect(const QRectF& rect, bool topLevel);

// A header strip: top-level folders whose interior is more than 36 high.
bool hasHeader(bool topLevel, bool isFolder, double innerHeight);
// A gloss: top-level tiles (folders and files) whose interior is more than 18 high.
bool hasGloss(bool topLevel, double innerHeight);
double glossHeight(double innerHeight);
// A label: top-level tiles whose interior is more than 60 wide and 32 high.
bool hasLabel(bool topLevel, const QSizeF& innerSize);

// Fill opacity by kind and state; anyFocus is true while some tile is hovered or selected.
double fillOpacity(bool isFolder, bool highlighted, bool anyFocus);

// Width 0 means no border.
struct Border {
    double width = 0;
    double opacity = 0;
    bool operator==(const Border&) const = default;
};
Border border(bool isSelected, bool isHovered, bool topLevel);

// Label size for a name of `characters` characters in a label `available` wide, within [9, 12].
double labelFontSize(double available, qsizetype characters);
// What remains for the size text right of the name pill.
double sizeTextRoom(double innerMaxX, double pillMaxX);
bool hasSizeText(double room);

// HSB colour at `opacity`; a hue outside [0, 1) is wrapped into it (the stored hue is untouched).
QColor hsb(double hue, double saturation, double brightness, double opacity = 1.0);
// The tile's fill colour at full opacity: files are kept a little saturated and never bright.
QColor fillColor(double hue, double saturation, double brightness, bool isFolder);

// User-perceived characters (grapheme clusters), not UTF-16 units.
qsizetype characterCount(const QString& text);

} // namespace TreemapStyle

} // namespace orvane
