/*
 * Draws a button as a capsule holding a chevron and its text. Measuring and painting share the
 * paddings, the spacing, the icon size and the font, so a change to one of these moves both alike.
 * The width asked for fits the whole text; placing the button caps it by the parent's width, and
 * painting then shortens the text with an ellipsis to the room left.
 */
#include "NavigateUpView.h"

#include "style/Colors.h"
#include "style/Icons.h"
#include "style/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace orvane {

namespace {

constexpr int IconSize = 12;
constexpr double Spacing = 5;
constexpr double PaddingX = 12;
constexpr double PaddingY = 6;
constexpr int Margin = 10;

QFont labelFont() {
    return Theme::font(12, QFont::Bold, -0.2);
}

} // namespace

NavigateUpView::NavigateUpView(QWidget* parent) : PlainButton(parent) {
    // Its name is the folder's, as shown; what it does is said apart.
    setAccessibleDescription(QStringLiteral("Go up one level"));
    setAttribute(Qt::WA_TranslucentBackground);
}

NavigateUpView::~NavigateUpView() = default;

void NavigateUpView::placeInCorner() {
    // A parent 300 wide gives a cap of 300 - 2 * 10 = 280, and one narrower than 20 gives 0, not a
    // negative width. Set before adjustSize(), which keeps to it.
    setMaximumWidth(std::max(0, parentWidget()->width() - 2 * Margin));
    adjustSize();
    move(Margin, Margin);
}

QSize NavigateUpView::sizeHint() const {
    const QFontMetricsF metrics(labelFont());
    // Text 40 wide asks for 12 + 12 + 5 + 40 + 12 = 81.
    const double width = PaddingX + IconSize + Spacing + metrics.horizontalAdvance(text()) + PaddingX;
    const double height = PaddingY + std::max<double>(metrics.height(), IconSize) + PaddingY;
    // Rounded up, as a fraction cut off would elide text that should fit.
    return {int(std::ceil(width)), int(std::ceil(height))};
}

void NavigateUpView::paintLabel(QPainter& painter) {
    painter.setRenderHint(QPainter::Antialiasing);

    // A capsule with its half-pixel border drawn inside the shape.
    const QRectF capsule = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    const double radius = capsule.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::ultraThinMaterial());
    painter.drawRoundedRect(capsule, radius, radius);
    painter.setPen(QPen(Colors::white(0.15), 0.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(capsule, radius, radius);

    const QRectF content = QRectF(rect()).adjusted(PaddingX, PaddingY, -PaddingX, -PaddingY);
    const QPixmap chevron =
        Icons::tinted(QStringLiteral("chevron.left"), IconSize, Theme::primary(), devicePixelRatioF());
    painter.drawPixmap(QPointF(content.left(), content.center().y() - IconSize / 2.0), chevron);

    const QFont font = labelFont();
    painter.setFont(font);
    painter.setPen(Theme::primary());
    const QRectF textRect = content.adjusted(IconSize + Spacing, 0, 0, 0);
    const QString elided = QFontMetricsF(font).elidedText(text(), Qt::ElideRight, textRect.width());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, elided);
}

} // namespace orvane
