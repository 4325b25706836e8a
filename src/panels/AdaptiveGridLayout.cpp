/*
 * Arranges the items row by row in equal, centred columns. `heightForWidth` and `setGeometry` both
 * go through `arrange`, one only measuring and the other also placing, so the height promised for
 * a width is the height used.
 */
#include "AdaptiveGridLayout.h"

#include <algorithm>

namespace orvane {

AdaptiveGridLayout::AdaptiveGridLayout(QWidget* parent, int minColumnWidth, int maxColumnWidth,
                                       int rowSpacing)
    : QLayout(parent), m_minColumnWidth(minColumnWidth), m_maxColumnWidth(maxColumnWidth),
      m_rowSpacing(rowSpacing) {}

AdaptiveGridLayout::~AdaptiveGridLayout() {
    // The layout owns its items. The call names the class because virtual calls in a destructor go
    // no further down anyway; `takeAt` returns null once the list is empty, which ends the loop.
    while (QLayoutItem* item = AdaptiveGridLayout::takeAt(0))
        delete item;
}

int AdaptiveGridLayout::columnCount(int availableWidth, int columnSpacing, int minColumnWidth) {
    // One spacing is added to the width because n columns have only n - 1 gaps: 500 wide with
    // spacing 10 and minimum 150 gives 510 / 160, so 3 columns.
    return std::max(1, (availableWidth + columnSpacing) / (minColumnWidth + columnSpacing));
}

int AdaptiveGridLayout::columnWidth(int availableWidth, int columns, int columnSpacing, int maxColumnWidth) {
    // Three columns in 500 with spacing 10 share 480, so 160 each, or 155 if that is the maximum.
    // A width too small for the gaps gives 0 and not a negative size.
    return std::clamp((availableWidth - (columns - 1) * columnSpacing) / columns, 0, maxColumnWidth);
}

void AdaptiveGridLayout::addItem(QLayoutItem* item) {
    m_items.append(item);
}

int AdaptiveGridLayout::count() const {
    return int(m_items.size());
}

QLayoutItem* AdaptiveGridLayout::itemAt(int index) const {
    return m_items.value(index);
}

QLayoutItem* AdaptiveGridLayout::takeAt(int index) {
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

Qt::Orientations AdaptiveGridLayout::expandingDirections() const {
    return Qt::Horizontal;
}

bool AdaptiveGridLayout::hasHeightForWidth() const {
    return true;
}

int AdaptiveGridLayout::heightForWidth(int width) const {
    return arrange(QRect(0, 0, width, 0), false);
}

QSize AdaptiveGridLayout::minimumSize() const {
    const QMargins margins = contentsMargins();
    // Asks for the margins alone, so the grid can be made narrower than `m_minColumnWidth`; it
    // then keeps one column and shrinks that.
    return {margins.left() + margins.right(), margins.top() + margins.bottom()};
}

QSize AdaptiveGridLayout::sizeHint() const {
    const QMargins margins = contentsMargins();
    const int width = margins.left() + m_minColumnWidth + margins.right();
    // The hint is a single column at its minimum width, with the height that all items need when
    // stacked.
    return {width, heightForWidth(width)};
}

void AdaptiveGridLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int AdaptiveGridLayout::arrange(const QRect& rect, bool apply) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    // `spacing()` can be negative when no single value is set, which would upset the column
    // arithmetic.
    const int gap = std::max(0, spacing());
    const int columns = columnCount(area.width(), gap, m_minColumnWidth);
    const int width = columnWidth(area.width(), columns, gap, m_maxColumnWidth);
    // Half of what the columns leave over goes to the left: three columns of 155 with gaps of 10
    // take 485 of 500, so the first starts 7 in.
    const int left = area.left() + (area.width() - (columns * width + (columns - 1) * gap)) / 2;
    int y = area.top();
    for (qsizetype rowStart = 0; rowStart < m_items.size(); rowStart += columns) {
        const qsizetype rowEnd = std::min<qsizetype>(rowStart + columns, m_items.size());
        int rowHeight = 0;
        for (qsizetype i = rowStart; i < rowEnd; ++i) {
            const QLayoutItem* item = m_items[i];
            // The whole row is measured before any of it is placed, since each item in it gets the
            // height of the tallest.
            rowHeight = std::max(rowHeight, item->hasHeightForWidth() ? item->heightForWidth(width)
                                                                      : item->sizeHint().height());
        }
        if (apply) {
            for (qsizetype i = rowStart; i < rowEnd; ++i)
                m_items[i]->setGeometry(QRect(left + int(i - rowStart) * (width + gap), y, width, rowHeight));
        }
        y += rowHeight + m_rowSpacing;
    }
    // The loop adds row spacing after the last row too; an empty grid has none to take back.
    if (!m_items.isEmpty())
        y -= m_rowSpacing;
    // `y` started below the top margin, so the result covers both margins and does not depend on
    // where `rect` lies.
    return y - rect.top() + contentsMargins().bottom();
}

} // namespace orvane
