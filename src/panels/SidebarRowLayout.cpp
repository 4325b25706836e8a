/*
 * Works out the vertical arrangement once, in setFolder, and answers all geometry questions from
 * it. setFolder walks down the content, gives each row its top and height and leaves m_summaryTop
 * where the summary section starts; title places, content height and scroll positions derive from
 * these. Widths are passed in with each query, so a resize needs no new setFolder call.
 */
#include "SidebarRowLayout.h"

#include "PanelStyle.h"
#include "model/ByteFormatter.h"
#include "model/FileNode.h"
#include "style/Theme.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace orvane {

namespace {

constexpr int RowGap = 2;
constexpr int TitleHeight = 30; // a section title with the space above it
constexpr int TitleBottomGap = 4;
constexpr int SummaryLineHeight = 20;
constexpr int BottomPadding = 8;

} // namespace

QFont SidebarRowLayout::titleFont() {
    return Theme::font(10, QFont::Bold, 0.5);
}

QFont SidebarRowLayout::nameFont() {
    return Theme::font(12, QFont::Bold, -0.2);
}

QFont SidebarRowLayout::dateFont() {
    return Theme::font(9);
}

QFont SidebarRowLayout::sizeFont() {
    return Theme::font(10);
}

QFont SidebarRowLayout::summaryFont() {
    return Theme::font(11);
}

int SidebarRowLayout::lineHeight(const QFont& font) {
    // Rounded up to whole pixels, so that rows stacked at integer positions have room for the full
    // font height.
    return int(std::ceil(QFontMetricsF(font).height()));
}

int SidebarRowLayout::textHeight(bool hasDate) {
    return lineHeight(nameFont()) + (hasDate ? NameDateSpacing + lineHeight(dateFont()) : 0);
}

void SidebarRowLayout::setFolder(const FileNode* folder, QList<SummaryLine> summary) {
    m_rows.clear();
    m_summary = folder ? std::move(summary) : QList<SummaryLine>();
    int y = TitleHeight;
    if (folder) {
        const auto children = folder->children();
        const std::size_t shown = std::min(children.size(), std::size_t(MaxRows));
        m_rows.reserve(shown);
        for (std::size_t i = 0; i < shown; ++i) {
            FileNode* child = children[i];
            Row row;
            row.node = child->shared();
            row.size = ByteFormatter::format(child->size());
            if (const auto modified = child->lastModified())
                row.date = PanelStyle::dateText(*modified);
            row.top = y;
            // For example, a text 10 high gives max(12, 10) + 2 * 3 = 18. With the gap of 2 the
            // next row starts 20 lower, so the first two tops are 30 and 50.
            row.height = std::max(SwatchSize, textHeight(!row.date.isEmpty())) + 2 * RowPaddingY;
            y += row.height + RowGap;
            m_rows.push_back(std::move(row));
        }
    }
    // Includes the gap after the last row. Without rows it is 30, right below the space of the
    // first title.
    m_summaryTop = y;
}

QRectF SidebarRowLayout::rowRect(qsizetype row, int width) const {
    // An index outside the rows, -1 included, throws here because row() uses vector::at.
    const Row& shown = this->row(row);
    return QRectF(ListInset, shown.top, width - 2 * ListInset, shown.height);
}

qsizetype SidebarRowLayout::rowAt(const QPointF& pos, int width) const {
    // A linear search is enough, as there are at most MaxRows rows.
    for (qsizetype row = 0; row < rowCount(); ++row) {
        if (rowRect(row, width).contains(pos))
            return row;
    }
    return -1;
}

QRect SidebarRowLayout::summaryLineRect(qsizetype line, int width) const {
    // 8 + 6 = 14, the same inset as the content of the rows, so that the summary lines up with it.
    const int left = ListInset + RowPaddingX;
    return QRect(left, m_summaryTop + TitleHeight + int(line) * SummaryLineHeight, width - 2 * left,
                 SummaryLineHeight);
}

QRectF SidebarRowLayout::titleRect(int top, int width) {
    const int left = ListInset + RowPaddingX;
    // The height is 30 - 4 = 26, which leaves 4 pixels between the title and what follows it.
    return QRectF(left, top, width - 2 * left, TitleHeight - TitleBottomGap);
}

QRectF SidebarRowLayout::contentsTitleRect(int width) const {
    return titleRect(0, width);
}

QRectF SidebarRowLayout::summaryTitleRect(int width) const {
    return titleRect(m_summaryTop, width);
}

int SidebarRowLayout::contentHeight() const {
    return m_summaryTop + TitleHeight + int(m_summary.size()) * SummaryLineHeight + BottomPadding;
}

// Clamps scroll between bottom, the least that shows the row's lower edge, and top, the most that
// shows its upper edge. For a row at 400, 20 high, in a viewport of 200, these are 228 and 392: 0
// becomes 228, 300 stays and 500 becomes 392. The min comes last, so a row too tall for the
// viewport shows its upper edge.
int SidebarRowLayout::scrollShowing(qsizetype row, int scroll, int viewportHeight) const {
    const Row& shown = this->row(row);
    const int top = shown.top - ListInset;
    const int bottom = shown.top + shown.height + ListInset - viewportHeight;
    return std::min(std::max(scroll, bottom), top);
}

} // namespace orvane
