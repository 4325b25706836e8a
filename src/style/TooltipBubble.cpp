/*
 * Measures, places and paints the tooltip. showFor() stores the two strings and sizes the widget
 * from their measured bounds; paintEvent() later lays the same strings out again inside the
 * padding. Both passes must use the same fonts, flags and spacing, or the text no longer fits its
 * box.
 */
#include "TooltipBubble.h"

#include "Colors.h"
#include "Theme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace orvane {

namespace {

constexpr int TextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

} // namespace

// Ignoring the mouse keeps the bubble from taking the hover away from a control it overlaps. The
// explicit hide() stops Qt from showing it along with its parent.
TooltipBubble::TooltipBubble(QWidget* window) : QWidget(window) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

QFont TooltipBubble::titleFont() {
    return Theme::font(12, QFont::Bold, -0.2);
}

QFont TooltipBubble::textFont() {
    return Theme::font(11);
}

void TooltipBubble::drawBox(QPainter& painter, const QRectF& box) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::ultraThinMaterial());
    painter.drawRoundedRect(box, 8, 8);
    // The border lies inside the box.
    painter.setPen(QPen(Colors::white(0.12), 0.5));
    painter.setBrush(Qt::NoBrush);
    // A pen is centred on its path, so insetting by half its 0.5 width keeps the stroke inside;
    // the radius shrinks equally, from 8 to 7.75.
    painter.drawRoundedRect(box.adjusted(0.25, 0.25, -0.25, -0.25), 7.75, 7.75);
    painter.restore();
}

void TooltipBubble::showFor(const QWidget& anchor, const QString& title, const QString& text) {
    m_title = title;
    m_text = text;
    const QFontMetricsF titleMetrics(titleFont());
    const QFontMetricsF textMetrics(textFont());
    // The huge height leaves only the width as a limit, so the text wraps at MaxTextWidth and
    // grows downwards.
    const QRectF titleBounds = titleMetrics.boundingRect(QRectF(0, 0, MaxTextWidth, 1e6), TextFlags, m_title);
    const QRectF textBounds =
        m_text.isEmpty() ? QRectF()
                         : textMetrics.boundingRect(QRectF(0, 0, MaxTextWidth, 1e6), TextFlags, m_text);
    const double width = std::max(titleBounds.width(), textBounds.width()) + 2 * PaddingX;
    const double height =
        titleBounds.height() + (m_text.isEmpty() ? 0 : LineSpacing + textBounds.height()) + 2 * PaddingY;
    // Rounded up, since a box even a fraction too narrow could wrap a word that fitted when
    // measured.
    const QSize size(int(std::ceil(width)), int(std::ceil(height)));

    const QWidget* window = parentWidget();
    // mapTo() needs the bubble's parent to be an ancestor of the anchor.
    const QRect control(anchor.mapTo(window, QPoint(0, 0)), anchor.size());
    // Centred on the control, then kept Gap from the edges: a 224 wide bubble centred at 380 in a
    // 400 wide window moves from 268 to 170. The inner max keeps the upper bound from falling
    // below the lower, which std::clamp forbids.
    const int x = std::clamp(control.center().x() - size.width() / 2, Gap,
                             std::max(Gap, window->width() - size.width() - Gap));
    const int above = control.top() - Gap - size.height();
    // With a 62 high bubble, a control at 74 gives 6 and it goes above; one at 50 gives -18 and it
    // goes below.
    const int y = above >= Gap ? above : control.bottom() + Gap;
    setGeometry(QRect(QPoint(x, y), size));
    raise();
    show();
    // New text may leave the geometry unchanged, which alone would cause no repaint.
    update();
}

const TooltipBubble* TooltipBubble::follow(QPointer<TooltipBubble>& bubble, bool wanted,
                                           const QWidget& anchor, const QString& title, const QString& text) {
    if (!wanted) {
        if (bubble)
            bubble->hide();
        return nullptr;
    }
    // The window owns the bubble; if it is destroyed, the QPointer turns null and the next call
    // makes a new one.
    if (!bubble)
        bubble = new TooltipBubble(anchor.window());
    bubble->showFor(anchor, title, text);
    return bubble;
}

QRectF TooltipBubble::textRect() const {
    return QRectF(rect()).adjusted(PaddingX, PaddingY, -PaddingX, -PaddingY);
}

void TooltipBubble::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawBox(painter, rect());
    const QRectF inner = textRect();
    painter.setFont(titleFont());
    painter.setPen(Theme::primary());
    QRectF titleArea;
    painter.drawText(inner, TextFlags, m_title, &titleArea);
    if (m_text.isEmpty())
        return;
    painter.setFont(textFont());
    painter.setPen(Theme::secondary());
    // The drawn title's height sets where the text starts: a 15 high title puts it at 8 + 15 + 3 =
    // 26.
    painter.drawText(inner.adjusted(0, titleArea.height() + LineSpacing, 0, 0), TextFlags, m_text);
}

} // namespace orvane
