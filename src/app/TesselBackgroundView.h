#pragma once

#include "TesselBlock.h"

#include <QBasicTimer>
#include <QBrush>
#include <QElapsedTimer>
#include <QGradientStops>
#include <QHash>
#include <QWidget>

namespace orvane {

// The start screen's decorative background: translucent rounded tiles that drift back and forth and
// breathe, fainter towards the top. It animates at no more than 30 frames per second and only while
// it is visible; the tiles never change, only the time since the view was created moves them.
class TesselBackgroundView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TesselBackgroundView)

public:
    static constexpr int MaxFramesPerSecond = 30;
    static constexpr double CornerRadius = 3;
    static constexpr double MaxOpacity = 0.35;

    // The animation's clock starts now.
    explicit TesselBackgroundView(QList<TesselBlock> blocks, QWidget* parent = nullptr);
    ~TesselBackgroundView() override;

    const QList<TesselBlock>& blocks() const { return m_blocks; }
    bool isAnimating() const { return m_frameTimer.isActive(); }

    // A vertical opacity mask over the whole view, from its top (0) to its bottom (1) edge; the
    // colours' alpha is what counts. Empty: no mask.
    void setFadeMask(const QGradientStops& stops);
    const QGradientStops& fadeMask() const { return m_fadeMask; }

    // Top-left corner of `block` at `t` seconds in a view of `viewSize`.
    static QPointF tileOrigin(const TesselBlock& block, const QSizeF& viewSize, double t);
    // 0 above the view's top edge, growing linearly to MaxOpacity at its bottom edge and beyond.
    static double depthFade(double y, double viewHeight);
    // Between 0.4 and 1.
    static double breathe(const TesselBlock& block, double t);
    // The opacity of `block` at `t` when its top edge is at `y`.
    static double tileOpacity(const TesselBlock& block, double y, double viewHeight, double t);

    // Every tile at `t` seconds, in list order, without the fade mask.
    void drawTiles(QPainter& painter, const QSizeF& viewSize, double t) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    // The part of the view below the mask's fully clear top band; the whole view without a mask.
    QRect visibleBand() const;
    double elapsedSeconds() const;
    // `color` faded by the mask over a view `viewHeight` high.
    QBrush maskedBrush(const QColor& color, double viewHeight) const;

    const QList<TesselBlock> m_blocks;
    QElapsedTimer m_clock;
    QBasicTimer m_frameTimer;
    QGradientStops m_fadeMask;
    // One masked gradient brush per tile colour, valid for the view height they were made for.
    mutable QHash<QRgb, QBrush> m_maskedBrushes;
    mutable double m_maskedBrushHeight = 0;
};

} // namespace orvane
