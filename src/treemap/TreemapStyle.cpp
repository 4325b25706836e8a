/*
 * Turns a tile's rectangle, level, kind and state into drawing decisions and keeps no state
 * between calls. The header, gloss and label checks take the size of the interior, so innerRect is
 * applied before them. For a label, labelRoom gives the width that labelFontSize divides among the
 * characters, namePill places the measured text, and sizeTextRoom works from that pill's right
 * end.
 */
#include "TreemapStyle.h"

#include "model/FileNode.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace orvane::TreemapStyle {

bool isDrawn(const QRectF& rect) {
    return rect.width() > MinDrawnSide && rect.height() > MinDrawnSide;
}

double inset(bool topLevel) {
    return topLevel ? 2.5 : 1.5;
}

double cornerRadius(bool topLevel) {
    return topLevel ? 10.0 : 5.0;
}

QRectF innerRect(const QRectF& rect, bool topLevel) {
    const double by = inset(topLevel);
    return rect.adjusted(by, by, -by, -by);
}

bool isShown(const QRectF& rect, bool topLevel) {
    return isDrawn(rect) && !innerRect(rect, topLevel).isEmpty();
}

bool hasHeader(bool topLevel, bool isFolder, double innerHeight) {
    return topLevel && isFolder && innerHeight > MinHeaderInnerHeight;
}

bool hasGloss(bool topLevel, double innerHeight) {
    return topLevel && innerHeight > MinGlossInnerHeight;
}

double glossHeight(double innerHeight) {
    return std::min(innerHeight * 0.08, 10.0);
}

bool hasLabel(bool topLevel, const QSizeF& innerSize) {
    return topLevel && innerSize.width() > MinLabelInnerWidth && innerSize.height() > MinLabelInnerHeight;
}

// The highlight is tested first, so a highlighted tile stays strong while the others fade.
double fillOpacity(bool isFolder, bool highlighted, bool anyFocus) {
    if (highlighted)
        return isFolder ? 0.85 : 0.70;
    if (anyFocus)
        return isFolder ? 0.35 : 0.25;
    return isFolder ? 0.72 : 0.45;
}

Border border(bool isSelected, bool isHovered, bool topLevel) {
    if (isSelected)
        return {};
    if (isHovered)
        return {1.8, 0.7};
    return topLevel ? Border{1.0, 0.4} : Border{0.5, 0.15};
}

double labelRoom(double innerWidth) {
    return innerWidth - 20.0;
}

// 10 characters in 80 give 11.2; 20 in 100 give 7, raised to 9. Counting at least one character
// avoids dividing by zero for an empty name.
double labelFontSize(double available, qsizetype characters) {
    const double size = available / double(std::max<qsizetype>(1, characters)) * 1.4;
    return std::clamp(size, MinLabelFontSize, MaxLabelFontSize);
}

std::optional<QRectF> namePill(const QRectF& inner, double textWidth, double textHeight,
                               const QRectF& obstacle) {
    // The label's room ends where it ends for a pill in its usual place, wherever the pill starts.
    const double roomEnd = inner.left() + PillInsetX + labelRoom(inner.width());
    const auto pillFrom = [&](double x, double y) {
        return QRectF(x, y, std::min(textWidth + PillExtraWidth, roomEnd - x), textHeight + PillExtraHeight);
    };
    const QRectF pill = pillFrom(inner.left() + PillInsetX, inner.top() + PillInsetY);
    if (obstacle.isNull() || !pill.intersects(obstacle))
        return pill;
    const double after = obstacle.right() + PillGap;
    // With an interior from 0 to 100, roomEnd is 88: an obstacle ending at 40 leaves 42 beside it,
    // enough for the 40 required, while one ending at 44 leaves 38 and sends the pill below.
    if (roomEnd - after >= labelRoom(MinLabelInnerWidth))
        return pillFrom(after, pill.top());
    const QRectF below = pillFrom(pill.left(), obstacle.bottom() + PillGap);
    if (below.bottom() <= inner.bottom() - PillInsetY)
        return below;
    return std::nullopt;
}

// Keeps 8 clear after the pill and 4 before the interior's edge; a negative result simply fails
// hasSizeText.
double sizeTextRoom(double innerMaxX, double pillMaxX) {
    return innerMaxX - (pillMaxX + 8.0) - 4.0;
}

bool hasSizeText(double room) {
    return room > MinSizeTextRoom;
}

QColor hsb(double hue, double saturation, double brightness, double opacity) {
    // fmod keeps the sign of the hue, so -0.25 stays -0.25 and needs the added turn to become
    // 0.75.
    double wrapped = std::fmod(hue, 1.0);
    if (wrapped < 0)
        wrapped += 1.0;
    // fmod of a value a hair below 0 can come back as exactly 1.0 after the addition.
    if (wrapped >= 1.0)
        wrapped = 0.0;
    // QColor::fromHsvF returns an invalid colour for components out of range, hence the clamping.
    return QColor::fromHsvF(float(wrapped), float(std::clamp(saturation, 0.0, 1.0)),
                            float(std::clamp(brightness, 0.0, 1.0)), float(std::clamp(opacity, 0.0, 1.0)));
}

std::optional<QColor> assignedColor(const FileNode& node) {
    if (!node.hasAssignedColor())
        return std::nullopt;
    return hsb(node.assignedHue(), node.assignedSaturation(), node.assignedBrightness());
}

QColor fillColor(double hue, double saturation, double brightness, bool isFolder) {
    if (isFolder)
        return hsb(hue, saturation, brightness);
    // A file's brightness of 0.3 becomes 0.35, and 0.9 is capped at 0.55.
    return hsb(hue, std::max(saturation, 0.12), std::min(brightness + 0.05, 0.55));
}

qsizetype characterCount(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

} // namespace orvane::TreemapStyle
