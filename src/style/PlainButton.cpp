/*
 * Draws a button that is only its icon and text, fainter while pressed and ringed when focused.
 * paintEvent hands paintLabel to drawLabel, which paints directly or through a layer, and then
 * puts the ring on top. sizeHint and paintLabel rely on the same icon size, spacing and margins,
 * so a change to one has to be matched in the other.
 */
#include "PlainButton.h"

#include "Theme.h"

#include <QFontMetricsF>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>

#include <cmath>

namespace orvane {

namespace {
constexpr qreal FocusRingRadius = 4;
} // namespace

PlainButton::PlainButton(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    // Tab only: a click acts at once and must not leave a ring behind.
    setFocusPolicy(Qt::TabFocus);
}

PlainButton::~PlainButton() = default;

QSize PlainButton::sizeHint() const {
    const QSize icon = this->icon().isNull() ? QSize(0, 0) : iconSize();
    const QFontMetricsF metrics(font());
    const double textWidth = text().isEmpty() ? 0 : metrics.horizontalAdvance(text());
    const double gap = icon.isEmpty() || text().isEmpty() ? 0 : IconSpacing;
    const double textHeight = text().isEmpty() ? 0 : metrics.height();
    // Rounding up leaves room for the whole text: one 40.3 wide without an icon asks for 41 pixels
    // plus the margins.
    return QSize(int(std::ceil(icon.width() + gap + textWidth)),
                 int(std::ceil(std::max<double>(icon.height(), textHeight))))
        .grownBy(m_labelMargins);
}

void PlainButton::drawLabel(QPainter& painter, const QRectF& area, bool pressed,
                            const std::function<void(QPainter&)>& paint) {
    if (!pressed) {
        paint(painter);
        return;
    }
    // The label is made in a layer of its own first, so that its overlapping parts fade together as
    // one picture does.
    const QRect bounds = area.toAlignedRect();
    const qreal ratio = painter.device()->devicePixelRatioF();
    // The image is sized in device pixels but drawn in logical ones: bounds of 20 by 10 at ratio 2
    // take 40 by 20.
    QImage layer(bounds.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    QPainter layerPainter(&layer);
    layerPainter.setRenderHints(painter.renderHints());
    // Lets paint keep its usual coordinates: with bounds starting at (8, 4), the point (10, 4)
    // lands at (2, 0) in the layer.
    layerPainter.translate(-bounds.topLeft());
    paint(layerPainter);
    layerPainter.end();
    painter.save();
    painter.setOpacity(painter.opacity() * PressedOpacity);
    painter.drawImage(bounds.topLeft(), layer);
    painter.restore();
}

void PlainButton::drawFocusRing(QPainter& painter, const QRectF& area, qreal cornerRadius) {
    // A pen is centred on its path, so moving the path in by half the width keeps the ring inside
    // the area, and the smaller radius keeps its outer corners at cornerRadius.
    const qreal inset = FocusRingWidth / 2;
    const qreal radius = std::max<qreal>(0, cornerRadius - inset);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Theme::blue(), FocusRingWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(area.adjusted(inset, inset, -inset, -inset), radius, radius);
    painter.restore();
}

void PlainButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawLabel(painter, rect(), isDown(), [this](QPainter& label) { paintLabel(label); });
    if (hasFocus() && m_drawsFocusRing)
        drawFocusRing(painter, rect(), focusRingRadius());
}

// Auto-repeat is left out so that a held key clicks once. The keypad modifier is masked because
// the keypad's Enter carries it.
void PlainButton::keyPressEvent(QKeyEvent* event) {
    // Space is the button's own key already; Enter acts the same way.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat() &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

qreal PlainButton::focusRingRadius() const {
    return FocusRingRadius;
}

void PlainButton::setLabelMargins(const QMargins& margins) {
    m_labelMargins = margins;
    // The margins are part of sizeHint, so the layout has to ask for it again.
    updateGeometry();
    update();
}

void PlainButton::paintLabel(QPainter& painter) {
    const QRect area = rect().marginsRemoved(m_labelMargins);
    double x = area.left();
    if (!icon().isNull()) {
        const QSize size = iconSize();
        icon().paint(&painter,
                     QRect(QPoint(area.left(), area.top() + (area.height() - size.height()) / 2), size));
        x += size.width() + IconSpacing;
    }
    if (text().isEmpty())
        return;
    // QRect::right() is one less than left plus width, hence the 1: in an area from 0 that is 100
    // wide, text starting at 20 gets 80.
    const QRectF textRect(x, area.top(), area.right() + 1 - x, area.height());
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(font()).elidedText(text(), Qt::ElideRight, textRect.width()));
}

} // namespace orvane
