/*
 * Measures, places and paints the tooltip in canvas coordinates. showFor has content compute the
 * texts and the box, stores the result and fits the widget around it; paintEvent later draws from
 * that stored copy, without needing the tile or node again. Since content and draw are static,
 * they also work without a tooltip widget. Both must use the same fonts and paddings, or the text
 * would not fit the measured box.
 */
#include "TreemapTooltip.h"

#include "model/ByteFormatter.h"
#include "model/DisplayName.h"
#include "model/FileNode.h"
#include "style/Theme.h"
#include "style/TooltipBubble.h"
#include "treemap/TreemapInteraction.h"
#include "treemap/TreemapRect.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace orvane {

namespace {

// The tooltip's two lines, in the look of every tooltip of Orvane's.
QFont nameFont() {
    return TooltipBubble::titleFont();
}
QFont sizeFont() {
    return TooltipBubble::textFont();
}
// Limits the text alone; the padding is added on top of it.
constexpr double MaxContentWidth = 200;
constexpr double PaddingX = TooltipBubble::PaddingX;
constexpr double PaddingY = TooltipBubble::PaddingY;
constexpr double LineSpacing = TooltipBubble::LineSpacing;

} // namespace

TreemapTooltip::TreemapTooltip(QWidget* canvas) : QWidget(canvas) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // An explicit hide keeps Qt from showing this child along with its parent, so it stays out of
    // sight until showFor is called with a tile.
    hide();
}

TreemapTooltip::Content TreemapTooltip::content(const TreemapRect& block, const FileNode* node,
                                                const QPointF& pointer, double canvasWidth) {
    Content content{TreemapInteraction::tooltipName(node ? node->displayName() : DisplayName::of(block.name)),
                    ByteFormatter::format(node ? node->size() : block.size),
                    TreemapInteraction::tooltipCenter(pointer, canvasWidth), QRectF()};
    const QFontMetricsF nameMetrics(nameFont());
    const QFontMetricsF sizeMetrics(sizeFont());
    // The wider line sets the width up to the limit: lines of 120 and 60 give 120, while a name of
    // 340 gives 200 and is cut with an ellipsis in draw.
    const double contentWidth = std::min(std::max(nameMetrics.horizontalAdvance(content.name),
                                                  sizeMetrics.horizontalAdvance(content.sizeText)),
                                         MaxContentWidth);
    const QSizeF size(contentWidth + 2 * PaddingX,
                      nameMetrics.height() + LineSpacing + sizeMetrics.height() + 2 * PaddingY);
    content.box = TreemapInteraction::tooltipBox(content.center, size, canvasWidth);
    return content;
}

void TreemapTooltip::draw(QPainter& painter, const Content& content) {
    const QRectF& box = content.box;
    painter.setRenderHint(QPainter::Antialiasing);
    TooltipBubble::drawBox(painter, box);

    const QRectF inner = box.adjusted(PaddingX, PaddingY, -PaddingX, -PaddingY);
    const QFont name = nameFont();
    const QFontMetricsF nameMetrics(name);
    painter.setFont(name);
    painter.setPen(Theme::primary());
    painter.drawText(QRectF(inner.topLeft(), QSizeF(inner.width(), nameMetrics.height())),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     nameMetrics.elidedText(content.name, Qt::ElideRight, inner.width()));
    const QFont size = sizeFont();
    painter.setFont(size);
    painter.setPen(Theme::secondary());
    // The second line starts below the measured height of the name, the same sum that content used
    // for the box's height.
    painter.drawText(QRectF(inner.left(), inner.top() + nameMetrics.height() + LineSpacing, inner.width(),
                            QFontMetricsF(size).height()),
                     Qt::AlignLeft | Qt::AlignVCenter, content.sizeText);
}

void TreemapTooltip::showFor(const std::optional<TreemapRect>& block, const FileNode* node,
                             const std::optional<QPointF>& pointer) {
    if (!block || !pointer) {
        // Dropped along with hiding, so shownContent reports nothing while the tooltip is hidden.
        m_content.reset();
        hide();
        return;
    }
    m_content = content(*block, node, *pointer, parentWidget()->width());
    // The box may have fractional edges, so it is rounded outwards and widened by one pixel on
    // every side; painting is clipped to the widget, and the soft edge of the box would otherwise
    // be cut.
    setGeometry(m_content->box.toAlignedRect().adjusted(-1, -1, 1, 1));
    // Needed even when the geometry stays the same, since the text may have changed.
    update();
    show();
}

void TreemapTooltip::paintEvent(QPaintEvent*) {
    if (!m_content)
        return;
    QPainter painter(this);
    // The content is in canvas coordinates but the painter starts at the widget's corner. With the
    // widget at (100, 50), the canvas point (105, 58) lands on (5, 8).
    painter.translate(-pos());
    draw(painter, *m_content);
}

} // namespace orvane
