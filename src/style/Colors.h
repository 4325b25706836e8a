#pragma once

#include <QColor>

namespace orvane {

// The colour arithmetic of the views, one function per meaning.
namespace Colors {

// White at `opacity`.
QColor white(qreal opacity);
// `color` with its alpha replaced by `opacity`.
QColor withAlpha(QColor color, qreal opacity);
// `color` with its alpha multiplied by `factor` (a translucent colour stays proportionally fainter).
QColor scaledAlpha(QColor color, qreal factor);

} // namespace Colors

} // namespace orvane
