/*
 * Styles a breadcrumb by whether it is the current folder and reports the measured text as its
 * wanted size.
 */
#include "CrumbButton.h"

#include "style/Labels.h"
#include "style/Theme.h"

#include <QtMath>

namespace orvane {

namespace {

constexpr int CrumbFontSize = 12;
constexpr qreal CrumbTracking = -0.2;

} // namespace

CrumbButton::CrumbButton(const QString& name, bool isCurrent, QWidget* parent) : PlainButton(parent) {
    setText(name);
    setFont(Theme::font(CrumbFontSize, isCurrent ? QFont::Bold : QFont::Normal, CrumbTracking));
    Labels::setForeground(*this, isCurrent ? Theme::primary() : Theme::secondary());
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize CrumbButton::sizeHint() const {
    const QFontMetricsF metrics(font());
    // Both sizes are rounded up, the width with one pixel more: 40.2 gives 42.
    return {qCeil(metrics.horizontalAdvance(text())) + 1, qCeil(metrics.height())};
}

// Zero width lets a layout squeeze the crumb below its name's full length.
QSize CrumbButton::minimumSizeHint() const {
    return {0, sizeHint().height()};
}

} // namespace orvane
