/*
 * Shows one volume as a clickable card with a header, a usage bar and a footer, and emits onScan
 * with the mount point when clicked. The size hints, barRect and draw share headerHeight,
 * RowSpacing and Padding, so what is painted fits the height the widget asks for. A change to the
 * vertical arrangement therefore has to be made in all of them together. The footer texts serve
 * both the painting and the accessible description.
 */
#include "VolumeCard.h"

#include "model/ByteFormatter.h"
#include "model/DisplayName.h"
#include "style/Icons.h"
#include "style/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace orvane {

namespace {

constexpr qreal TitleSpacing = 2;

// A symbol drawn in a text style is as tall as a line of that style.
int symbolSize(const QFont& font) {
    return int(std::ceil(QFontMetricsF(font).height()));
}

qreal lineHeight(const QFont& font) {
    return QFontMetricsF(font).height();
}

void fillRounded(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter.fillPath(path, color);
}

// `symbol` centred vertically on the line from `top` that is `height` high, starting at `x`.
void drawSymbol(QPainter& painter, const QString& symbol, const QFont& font, const QColor& color, qreal x,
                qreal top, qreal height) {
    const int size = symbolSize(font);
    const QPixmap pixmap = Icons::tinted(symbol, size, color, painter.device()->devicePixelRatioF());
    painter.drawPixmap(QPointF(x, top + (height - size) / 2), pixmap);
}

void drawLine(QPainter& painter, const QString& text, const QFont& font, const QColor& color,
              const QRectF& rect, Qt::Alignment alignment = Qt::AlignLeft) {
    painter.setFont(font);
    painter.setPen(color);
    // Elided in the middle, so a long mount point keeps both its beginning and its last part.
    const QString elided = QFontMetricsF(font).elidedText(text, Qt::ElideMiddle, rect.width());
    // TextSingleLine is a text flag, not an alignment, hence the cast to int. It turns a line
    // break inside a name into a space.
    painter.drawText(rect, int(alignment | Qt::AlignVCenter) | Qt::TextSingleLine, elided);
}

} // namespace

VolumeCard::VolumeCard(Volume volume, QWidget* parent) : PlainButton(parent), m_volume(std::move(volume)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A screen reader reads the card as it is seen: the name, then the mount point and the amounts.
    setAccessibleName(DisplayName::of(m_volume.name));
    // Reads m_volume rather than the parameter, which has been moved from by now.
    setAccessibleDescription((QStringList{DisplayName::of(m_volume.mountPoint)} + footerTexts(m_volume))
                                 .join(QStringLiteral(", ")));
    connect(this, &QAbstractButton::clicked, this, [this] { Q_EMIT onScan(m_volume.mountPoint); });
}

double VolumeCard::usedFraction(const Volume& volume) {
    // As df's use percentage: the blocks reserved for root belong to neither side.
    const double counted = double(volume.usedBytes) + double(volume.freeBytes);
    // With 60 used and 30 free of 100 in total, the result is 60 / 90, about 0.67, not 0.6. A
    // volume that reports neither used nor free bytes gives 0 instead of a division by zero.
    return counted > 0 ? double(volume.usedBytes) / counted : 0;
}

QColor VolumeCard::usageColor(double usedFraction) {
    // The higher limit is tested first and both comparisons are strict: 0.95 is red, exactly 0.9
    // is orange and exactly 0.75 is still blue.
    if (usedFraction > 0.9)
        return Theme::red();
    if (usedFraction > 0.75)
        return Theme::orange();
    return Theme::blue();
}

QString VolumeCard::driveSymbol(const Volume& volume) {
    // Both conditions must hold, so a removable volume mounted at the root gets the external
    // symbol too.
    if (!volume.isRemovable && volume.mountPoint == "/")
        return QStringLiteral("internaldrive.fill");
    return QStringLiteral("externaldrive.fill");
}

// The order matters: draw picks the texts by index and places them at the left, in between and at
// the right.
QStringList VolumeCard::footerTexts(const Volume& volume) {
    return {ByteFormatter::format(volume.usedBytes) + QStringLiteral(" used"),
            ByteFormatter::format(volume.freeBytes) + QStringLiteral(" free"),
            ByteFormatter::format(volume.totalBytes) + QStringLiteral(" total")};
}

int VolumeCard::spacing() const {
    // A style may answer -1 for this metric when it has no single spacing value, which would pull
    // the texts over the symbols.
    return std::max(0, style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing));
}

int VolumeCard::headerHeight() {
    // The header is as high as its tallest part. Lines of 17 and 14 with the spacing of 2 make 33,
    // which wins over symbols of 22 and 20.
    const qreal titles = lineHeight(Theme::headline()) + TitleSpacing + lineHeight(Theme::caption());
    return int(std::ceil(
        std::max<qreal>({titles, qreal(symbolSize(Theme::title2())), qreal(symbolSize(Theme::title3()))})));
}

// Leaves out the outer padding, which the size hints add for top and bottom.
int VolumeCard::contentHeight() {
    return headerHeight() + RowSpacing + int(BarHeight) + RowSpacing +
           int(std::ceil(lineHeight(Theme::caption2())));
}

// Takes the whole card's rectangle and removes the padding itself, so callers must not pass an
// already padded one.
QRectF VolumeCard::barRect(const QRectF& cardRect) {
    const QRectF content = cardRect.adjusted(Padding, Padding, -Padding, -Padding);
    return {content.left(), content.top() + headerHeight() + RowSpacing, content.width(), BarHeight};
}

// With the Fixed vertical policy this height is the one the card gets, while 280 is only the
// preferred width.
QSize VolumeCard::sizeHint() const {
    return {280, contentHeight() + 2 * Padding};
}

// A minimum width of 0 lets a layout squeeze the card, and draw copes by clamping widths and
// eliding texts.
QSize VolumeCard::minimumSizeHint() const {
    return {0, contentHeight() + 2 * Padding};
}

void VolumeCard::draw(QPainter& painter, const QRectF& rect) const {
    // Keeps the render hint, pen, brush and font set below from reaching the caller.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    // Background material inside the rounded shape, then its outline on top.
    const QRectF outline = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    // The half-pixel inset puts the outline, 1 wide and centred on its path, exactly on the
    // outermost pixels, where it would otherwise be half outside the card.
    fillRounded(painter, outline, CornerRadius, Theme::regularMaterial());
    painter.setPen(QPen(Theme::quaternary(), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(outline, CornerRadius, CornerRadius);

    const QRectF content = rect.adjusted(Padding, Padding, -Padding, -Padding);
    const qreal gap = spacing();

    // Header: drive icon, name over mount point, magnifier at the trailing end.
    const qreal header = headerHeight();
    const int driveSize = symbolSize(Theme::title2());
    const int magnifierSize = symbolSize(Theme::title3());
    drawSymbol(painter, driveSymbol(m_volume), Theme::title2(), Theme::secondary(), content.left(),
               content.top(), header);
    drawSymbol(painter, QStringLiteral("magnifyingglass"), Theme::title3(), Theme::secondary(),
               content.right() - magnifierSize, content.top(), header);
    const qreal textLeft = content.left() + driveSize + gap;
    // Held at 0 when the symbols and gaps leave no room, so the elision never sees a negative
    // width.
    const qreal textWidth = std::max<qreal>(0, content.right() - magnifierSize - gap - textLeft);
    const qreal nameHeight = lineHeight(Theme::headline());
    const qreal mountHeight = lineHeight(Theme::caption());
    // Centres the two titles when a symbol sets the header's height: 33 of titles in a header of
    // 40 start 3.5 down.
    const qreal titlesTop = content.top() + (header - (nameHeight + TitleSpacing + mountHeight)) / 2;
    drawLine(painter, DisplayName::of(m_volume.name), Theme::headline(), Theme::primary(),
             QRectF(textLeft, titlesTop, textWidth, nameHeight));
    drawLine(painter, DisplayName::of(m_volume.mountPoint), Theme::caption(), Theme::tertiary(),
             QRectF(textLeft, titlesTop + nameHeight + TitleSpacing, textWidth, mountHeight));

    // Usage bar: the track, and from its leading edge the used share in the usage colour.
    const QRectF track = barRect(rect);
    fillRounded(painter, track, BarRadius, Theme::quaternaryFill());
    const double fraction = usedFraction(m_volume);
    // An empty volume shows the bare track. At 0.8 a track 200 wide gets an orange bar of 160.
    if (fraction > 0)
        fillRounded(painter, QRectF(track.topLeft(), QSizeF(track.width() * fraction, BarHeight)), BarRadius,
                    usageColor(fraction));

    // Footer: used at the leading edge, total at the trailing edge, free with equal room either side.
    const QStringList texts = footerTexts(m_volume);
    const QFont footerFont = Theme::caption2();
    const QFontMetricsF metrics(footerFont);
    const QRectF footer(content.left(), track.bottom() + RowSpacing, content.width(), lineHeight(footerFont));
    const qreal usedWidth = metrics.horizontalAdvance(texts[0]);
    const qreal freeWidth = metrics.horizontalAdvance(texts[1]);
    const qreal totalWidth = metrics.horizontalAdvance(texts[2]);
    // For a footer 300 wide with texts of 80, 70 and 90, 60 is left over and 30 goes on each side
    // of the middle text. When the texts do not fit, the room is 0 and the middle one follows the
    // first directly.
    const qreal room = std::max<qreal>(0, (footer.width() - usedWidth - freeWidth - totalWidth) / 2);
    drawLine(painter, texts[0], footerFont, Theme::secondary(), footer);
    // The extra 1 keeps a rounding difference from eliding a text that fits its own measured
    // width.
    drawLine(painter, texts[1], footerFont, Theme::secondary(),
             QRectF(footer.left() + usedWidth + room, footer.top(), freeWidth + 1, footer.height()));
    drawLine(painter, texts[2], footerFont, Theme::secondary(), footer, Qt::AlignRight);
    painter.restore();
}

// Passes the full widget rectangle, since draw takes off the padding that the size hints added.
void VolumeCard::paintLabel(QPainter& painter) {
    draw(painter, rect());
}

} // namespace orvane
