/*
 * Paints drifting, breathing tiles whose place and opacity are computed from the seconds since
 * construction, so no frame depends on the one before. A timer that runs only while the view is
 * shown requests repaints, and paintEvent draws all tiles for the current time. An optional fade
 * mask limits the area repainted and turns tile colours into view-high gradients, which are
 * cached.
 */
#include "TesselBackgroundView.h"

#include "style/Colors.h"

#include <QLinearGradient>
#include <QPainter>
#include <QTimerEvent>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace orvane {

namespace {

// Whole milliseconds rounded up, so the rate stays at or below the cap.
constexpr int FrameIntervalMs =
    (1000 + TesselBackgroundView::MaxFramesPerSecond - 1) / TesselBackgroundView::MaxFramesPerSecond;

} // namespace

TesselBackgroundView::TesselBackgroundView(QList<TesselBlock> blocks, QWidget* parent)
    : QWidget(parent), m_blocks(std::move(blocks)) {
    m_clock.start();
    // Mouse events pass through to what lies beneath the decoration.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

TesselBackgroundView::~TesselBackgroundView() = default;

void TesselBackgroundView::setFadeMask(const QGradientStops& stops) {
    m_fadeMask = stops;
    // The cached gradients were built from the old stops.
    m_maskedBrushes.clear();
    // visibleBand needs the stops in order of position. A stable sort keeps two stops at one
    // position, a hard edge, in the order given.
    std::stable_sort(m_fadeMask.begin(), m_fadeMask.end(),
                     [](const QGradientStop& a, const QGradientStop& b) { return a.first < b.first; });
    // The whole view, not just the new band, since tiles drawn under the old mask may need
    // erasing.
    update();
}

QPointF TesselBackgroundView::tileOrigin(const TesselBlock& block, const QSizeF& viewSize, double t) {
    // A 100 pixel tile at fraction 0.5 in a 900 pixel view rests at 400; an amplitude of 10 moves
    // it between 390 and 410.
    const double x = block.xFraction * (viewSize.width() - block.width) +
                     std::sin(t * block.xDriftSpeed + block.phase) * block.xAmplitude;
    const double y = block.yFraction * (viewSize.height() - block.height) +
                     std::cos(block.phase * 1.3 + t * block.yDriftSpeed) * block.yAmplitude;
    return {x, y};
}

double TesselBackgroundView::depthFade(double y, double viewHeight) {
    if (viewHeight <= 0)
        return 0;
    // Halfway down, v is 0.5 and the result 0.175.
    const double v = y / viewHeight;
    if (v < 0)
        return 0;
    if (v >= 1)
        return MaxOpacity;
    return v * MaxOpacity;
}

double TesselBackgroundView::breathe(const TesselBlock& block, double t) {
    // The sine spans -1 to 1, so this runs from 0.7 - 0.3 to 0.7 + 0.3.
    return std::sin(block.phase + t * block.breatheSpeed) * 0.3 + 0.7;
}

double TesselBackgroundView::tileOpacity(const TesselBlock& block, double y, double viewHeight, double t) {
    return breathe(block, t) * depthFade(y, viewHeight);
}

void TesselBackgroundView::drawTiles(QPainter& painter, const QSizeF& viewSize, double t) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const double clearBottom = m_fadeMask.isEmpty() ? 0 : visibleBand().top();
    const double baseOpacity = painter.opacity();
    for (const TesselBlock& block : m_blocks) {
        const QPointF origin = tileOrigin(block, viewSize, t);
        const double opacity = tileOpacity(block, origin.y(), viewSize.height(), t);
        // A tile whose top edge is at or above the view's top has opacity 0 and is skipped whole,
        // even if its lower part would show.
        if (opacity <= 0 || origin.y() + block.height <= clearBottom)
            continue;
        // setOpacity replaces the value, so the opacity the painter came with is multiplied in.
        painter.setOpacity(baseOpacity * opacity);
        painter.setBrush(m_fadeMask.isEmpty() ? QBrush(block.color)
                                              : maskedBrush(block.color, viewSize.height()));
        painter.drawRoundedRect(QRectF(origin, QSizeF(block.width, block.height)), CornerRadius,
                                CornerRadius);
    }
    painter.restore();
}

QBrush TesselBackgroundView::maskedBrush(const QColor& color, double viewHeight) const {
    // The gradient spans the view's height, so a resize makes every cached brush wrong.
    if (m_maskedBrushHeight != viewHeight) {
        m_maskedBrushes.clear();
        m_maskedBrushHeight = viewHeight;
    }
    auto found = m_maskedBrushes.constFind(color.rgba());
    if (found != m_maskedBrushes.cend())
        return *found;
    // Runs in view coordinates, not the tile's, so a drifting tile fades by where it is.
    QLinearGradient gradient(0, 0, 0, viewHeight);
    for (const QGradientStop& stop : m_fadeMask) {
        gradient.setColorAt(stop.first, Colors::scaledAlpha(color, stop.second.alphaF()));
    }
    return *m_maskedBrushes.insert(color.rgba(), QBrush(gradient));
}

QRect TesselBackgroundView::visibleBand() const {
    if (m_fadeMask.isEmpty())
        return rect();
    // Everything above the last clear stop before the first visible one stays clear.
    const auto visible = std::find_if(m_fadeMask.cbegin(), m_fadeMask.cend(),
                                      [](const QGradientStop& stop) { return stop.second.alpha() != 0; });
    if (visible == m_fadeMask.cend())
        return {};
    // If the first stop is already visible, its colour also fills everything above it, so the band
    // starts at 0.
    const double clearTop = visible == m_fadeMask.cbegin() ? 0 : std::prev(visible)->first;
    // Rounded down so that a partly visible row is included: a clear stop at 0.4 in a 650 pixel
    // view gives 260.
    const int top = int(std::floor(clearTop * height()));
    return QRect(0, top, width(), height() - top);
}

double TesselBackgroundView::elapsedSeconds() const {
    return double(m_clock.nsecsElapsed()) / 1e9;
}

void TesselBackgroundView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawTiles(painter, size(), elapsedSeconds());
}

void TesselBackgroundView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The interval is 1029 / 30 = 34 ms, about 29.4 frames per second. m_clock runs on while
    // hidden, so the tiles reappear where the current time puts them.
    m_frameTimer.start(FrameIntervalMs, Qt::PreciseTimer, this);
}

void TesselBackgroundView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_frameTimer.stop();
}

void TesselBackgroundView::timerEvent(QTimerEvent* event) {
    // Timers other than the frame timer are left to QWidget.
    if (event->timerId() != m_frameTimer.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    // Only the band the mask lets through ever changes.
    update(visibleBand());
}

} // namespace orvane
