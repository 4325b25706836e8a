/*
 * Paints the sidebar's content in content coordinates: the background, a title, the rows with the
 * focus ring over them, then a second title and the summary lines. The places of titles, rows and
 * summary lines come from SidebarRowLayout, while drawRow divides the inside of a row itself.
 * Hover, selection, press and focus arrive in Marks with each call, so the only state kept between
 * calls is the pair of kind icons.
 */
#include "SidebarRowPainter.h"

#include "PanelStyle.h"
#include "SidebarRowLayout.h"
#include "model/FileNode.h"
#include "style/Colors.h"
#include "style/Icons.h"
#include "style/PlainButton.h"
#include "style/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace orvane {

namespace {

constexpr int ItemSpacing = 8; // between swatch, icon, texts and size
constexpr qreal SwatchRadius = 3;
constexpr qreal RowRadius = 5;
// Used both to make the icon pixmaps and to size the box they are drawn in, so the two stay in
// step.
constexpr int IconSize = 12;
constexpr qreal SelectedOpacity = 0.2;
constexpr qreal HoveredOpacity = 0.08;

// The sidebar's own material over the window background.
QColor background() {
    // Blends the material over the window colour by the material's alpha and returns an opaque
    // colour. With alpha 0.8, a material channel of 0.5 over a window channel of 1.0 gives 0.5 *
    // 0.8 + 1.0 * 0.2 = 0.6.
    const QColor window = Theme::windowBackground();
    const QColor material = Theme::regularMaterial();
    const qreal alpha = material.alphaF();
    return QColor::fromRgbF(float(material.redF() * alpha + window.redF() * (1 - alpha)),
                            float(material.greenF() * alpha + window.greenF() * (1 - alpha)),
                            float(material.blueF() * alpha + window.blueF() * (1 - alpha)));
}

// The tint is baked into the pixmap at a pixel ratio of 2, and drawRow scales the result into a
// box of IconSize.
QPixmap kindIcon(bool isDirectory) {
    return Icons::tinted(PanelStyle::kindSymbol(isDirectory), IconSize, Theme::secondary(), 2.0);
}

// Upper-cases the title here, so callers pass ordinary text, and sets it on the bottom edge of its
// area.
void drawTitle(QPainter& painter, const QRectF& area, const QString& title) {
    painter.setFont(SidebarRowLayout::titleFont());
    painter.setPen(Theme::secondary());
    painter.drawText(area, Qt::AlignLeft | Qt::AlignBottom, title.toUpper());
}

} // namespace

// Builds pixmaps, so a painter can be constructed only once the QGuiApplication exists.
SidebarRowPainter::SidebarRowPainter() : m_folderIcon(kindIcon(true)), m_fileIcon(kindIcon(false)) {}

qreal SidebarRowPainter::highlightOpacity(const FileNode& node, const FileNode* hovered,
                                          const FileNode* selected) {
    // Tested before the hover, so a node that is both selected and hovered gets 0.2, not 0.08 or
    // the sum. Either pointer may be null.
    if (selected && selected->id() == node.id())
        return SelectedOpacity;
    if (hovered && hovered->id() == node.id())
        return HoveredOpacity;
    return 0;
}

QColor SidebarRowPainter::swatchColor(const FileNode& node) {
    return PanelStyle::nodeColor(node);
}

void SidebarRowPainter::draw(QPainter& painter, const SidebarRowLayout& layout, const Marks& marks,
                             const QRect& area) const {
    // Only this fill uses the position of the area. Everything below takes just its width as the
    // layout width, so the area has to span the content's full width, and all rows are drawn even
    // when they lie outside it.
    painter.fillRect(area, background());
    painter.setRenderHint(QPainter::Antialiasing);
    const int width = area.width();
    drawTitle(painter, layout.contentsTitleRect(width), QStringLiteral("Contents"));
    for (qsizetype row = 0; row < layout.rowCount(); ++row) {
        // A row is a plain button: dimmed while it is pressed and the pointer is still on it.
        const QRectF rect = layout.rowRect(row, width);
        // A pressedRow of -1 matches no row, since rows count from 0.
        PlainButton::drawLabel(painter, rect, row == marks.pressedRow,
                               [&](QPainter& label) { drawRow(label, layout.row(row), rect, marks); });
    }
    // Drawn after all the rows, so no neighbour's highlight can cover the ring. The index must be
    // below rowCount(), which the view ensures by clamping it in relayout.
    if (marks.focusedRow >= 0)
        PlainButton::drawFocusRing(painter, layout.rowRect(marks.focusedRow, width), RowRadius);
    drawTitle(painter, layout.summaryTitleRect(width), QStringLiteral("Summary"));
    drawSummary(painter, layout, width);
}

// Works inwards from both ends: swatch and icon from the left, the size text from the right, and
// the name and date in what remains. The row's node must not be null.
void SidebarRowPainter::drawRow(QPainter& painter, const SidebarRowLayout::Row& row, const QRectF& rect,
                                const Marks& marks) const {
    const FileNode& node = *row.node;
    const qreal highlight = highlightOpacity(node, marks.hovered, marks.selected);
    // Fills the unpadded rectangle, and comes first so that the swatch, icon and texts lie on top.
    if (highlight > 0) {
        QPainterPath background;
        background.addRoundedRect(rect, RowRadius, RowRadius);
        painter.fillPath(background, Colors::withAlpha(Theme::blue(), highlight));
    }
    const QRectF content = rect.adjusted(SidebarRowLayout::RowPaddingX, SidebarRowLayout::RowPaddingY,
                                         -SidebarRowLayout::RowPaddingX, -SidebarRowLayout::RowPaddingY);
    const qreal centreY = content.center().y();
    constexpr int SwatchSize = SidebarRowLayout::SwatchSize;

    QPainterPath swatch;
    swatch.addRoundedRect(QRectF(content.left(), centreY - SwatchSize / 2.0, SwatchSize, SwatchSize),
                          SwatchRadius, SwatchRadius);
    painter.fillPath(swatch, swatchColor(node));

    const qreal iconLeft = content.left() + SwatchSize + ItemSpacing;
    // The empty source rectangle stands for the whole pixmap.
    painter.drawPixmap(QRectF(iconLeft, centreY - IconSize / 2.0, IconSize, IconSize),
                       node.isDirectory() ? m_folderIcon : m_fileIcon, QRectF());

    const QFont size = SidebarRowLayout::sizeFont();
    // Measured before the name is placed, because the size is shown in full and the name gives way
    // to it.
    const qreal sizeWidth = QFontMetricsF(size).horizontalAdvance(row.size);
    painter.setFont(size);
    painter.setPen(Theme::secondary());
    painter.drawText(QRectF(content.right() - sizeWidth, content.top(), sizeWidth, content.height()),
                     Qt::AlignRight | Qt::AlignVCenter, row.size);

    const qreal textLeft = iconLeft + IconSize + ItemSpacing;
    // With the content ending at 200, a size 45 wide and textLeft at 50, the name gets 200 - 45 -
    // 8 - 50 = 97. In a very narrow sidebar the difference turns negative and is held at 0.
    const qreal textWidth = std::max(0.0, content.right() - sizeWidth - ItemSpacing - textLeft);
    const QFont name = SidebarRowLayout::nameFont();
    const int nameHeight = SidebarRowLayout::lineHeight(name);
    // Centres the name and date as one block. Without a date the block is the name alone, which
    // then sits level with the swatch and icon.
    const qreal textTop = centreY - SidebarRowLayout::textHeight(!row.date.isEmpty()) / 2.0;
    painter.setFont(name);
    painter.setPen(Theme::primary());
    painter.drawText(QRectF(textLeft, textTop, textWidth, nameHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(name).elidedText(node.displayName(), Qt::ElideRight, textWidth));
    if (!row.date.isEmpty()) {
        const QFont date = SidebarRowLayout::dateFont();
        painter.setFont(date);
        painter.setPen(Theme::tertiary());
        // This offset has to agree with what textHeight(true) adds up, or the block would sit off
        // centre.
        painter.drawText(QRectF(textLeft, textTop + nameHeight + SidebarRowLayout::NameDateSpacing, textWidth,
                                SidebarRowLayout::lineHeight(date)),
                         Qt::AlignLeft | Qt::AlignVCenter, row.date);
    }
}

// Title and value share one rectangle and are aligned to its opposite edges. Without a folder
// there are no lines and nothing is drawn.
void SidebarRowPainter::drawSummary(QPainter& painter, const SidebarRowLayout& layout, int width) {
    painter.setFont(SidebarRowLayout::summaryFont());
    const auto& lines = layout.summaryLines();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QRect line = layout.summaryLineRect(i, width);
        painter.setPen(Theme::primary());
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, lines[i].first);
        painter.setPen(Theme::secondary());
        painter.drawText(line, Qt::AlignRight | Qt::AlignVCenter, lines[i].second);
    }
}

} // namespace orvane
