/*
 * Paints a rounded track with a proportional fill over it. The widget only stores the share and
 * colour, while the static draw does the painting and can serve any other painter.
 */
#include "ShareBar.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace orvane {

namespace {

constexpr qreal Radius = 4;

void fillRounded(QPainter& painter, const QRectF& rect, const QColor& color) {
    QPainterPath path;
    // Qt limits the radii to half the rectangle's sides, so a very narrow fill stays inside its
    // width.
    path.addRoundedRect(rect, Radius, Radius);
    painter.fillPath(path, color);
}

} // namespace

ShareBar::ShareBar(QWidget* parent) : QWidget(parent) {
    setFixedHeight(Height);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void ShareBar::setShare(double share, const QColor& color) {
    if (share == m_share && color == m_color)
        return;
    m_share = share;
    m_color = color;
    update();
}

qreal ShareBar::fillWidth(qreal available, double share) {
    // 25 percent of 200 gives 50, 150 percent gives 200, and a negative share gives 0.
    return available * std::clamp(share / 100.0, 0.0, 1.0);
}

void ShareBar::draw(QPainter& painter, const QRectF& rect, double share, const QColor& color) {
    painter.setRenderHint(QPainter::Antialiasing);
    fillRounded(painter, rect, QColor(255, 255, 255, 20)); // white at 0.08
    const qreal width = fillWidth(rect.width(), share);
    if (width > 0)
        fillRounded(painter, QRectF(rect.topLeft(), QSizeF(width, rect.height())), color);
}

void ShareBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    draw(painter, rect(), m_share, m_color);
}

} // namespace orvane
