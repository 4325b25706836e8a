#pragma once

#include <QColor>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

namespace orvane {

class FileNode;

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
// A name pill's place in the interior, how much wider and higher than the name it is, and its gap
// to what it avoids.
constexpr double PillInsetX = 8.0;
constexpr double PillInsetY = 4.0;
constexpr double PillExtraWidth = 14.0;
constexpr double PillExtraHeight = 8.0;
constexpr double PillGap = 6.0;
constexpr double MinLabelFontSize = 9.0;
constexpr double MaxLabelFontSize = 12.0;
// The size text beside the name pill needs more room than this.
constexpr double MinSizeTextRoom = 25.0;

// Whether a tile is drawn at all: tiles MinDrawnSide wide or high, or less, are not.
bool isDrawn(const QRectF& rect);

// Whether a tile shows anything: it is drawn and its inset interior is not empty.
bool isShown(const QRectF& rect, bool topLevel);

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

// The room a label has in an interior `innerWidth` wide: the pill's greatest width.
double labelRoom(double innerWidth);
// Label size for a name of `characters` characters in a label `available` wide, within [9, 12].
double labelFontSize(double available, qsizetype characters);
// The name pill of a labelled tile with interior `inner`, for a name `textWidth` wide (already cut to
// the label's room) and `textHeight` high. It lies 8 in and 4 down from the interior's corner, at most
// the label's room wide. A pill that would meet `obstacle` (the navigate-up control; a
// null rectangle for none) starts 6 after it, within the same right-hand limit; where less than the
// smallest label's room (40) is left there, it goes 6 below the obstacle instead; where it fits
// neither way, the tile has no label.
std::optional<QRectF> namePill(const QRectF& inner, double textWidth, double textHeight,
                               const QRectF& obstacle = {});
// What remains for the size text right of the name pill.
double sizeTextRoom(double innerMaxX, double pillMaxX);
bool hasSizeText(double room);

// HSB colour at `opacity`; a hue outside [0, 1) is wrapped into it (the stored hue is untouched). The one
// place where hue, saturation and brightness become a colour.
QColor hsb(double hue, double saturation, double brightness, double opacity = 1.0);
// The opaque colour of a node's assigned components, once they are assigned.
std::optional<QColor> assignedColor(const FileNode& node);
// The tile's fill colour at full opacity: files are kept a little saturated and never bright.
QColor fillColor(double hue, double saturation, double brightness, bool isFolder);

// User-perceived characters (grapheme clusters), not UTF-16 units.
qsizetype characterCount(const QString& text);

} // namespace TreemapStyle

} // namespace orvane
