#pragma once

#include <QProxyStyle>

namespace orvane {

// The application's style: Fusion, with the keyboard focus of Qt's own controls (the toolbar's buttons
// above all) shown as the same accent-coloured ring the plain buttons draw, rather than Fusion's faint
// frame.
class FocusRingStyle final : public QProxyStyle {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FocusRingStyle)

public:
    FocusRingStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
};

} // namespace orvane
