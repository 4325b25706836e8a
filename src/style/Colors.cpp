/*
 * Derives colours by changing the alpha channel alone: scaling an alpha of 0.5 by 0.5 gives about
 * 0.25.
 */
#include "Colors.h"

namespace orvane::Colors {

QColor white(qreal opacity) {
    return withAlpha(QColor(255, 255, 255), opacity);
}

QColor withAlpha(QColor color, qreal opacity) {
    color.setAlphaF(float(opacity));
    return color;
}

QColor scaledAlpha(QColor color, qreal factor) {
    color.setAlphaF(float(color.alphaF() * factor));
    return color;
}

} // namespace orvane::Colors
