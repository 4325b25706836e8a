#include "FocusRingStyle.h"

#include "PlainButton.h"

#include <QStyleFactory>
#include <QStyleOption>

namespace orvane {

namespace {
constexpr qreal CornerRadius = 4;
} // namespace

FocusRingStyle::FocusRingStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void FocusRingStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                   const QWidget* widget) const {
    // Like Fusion, only once the keyboard has moved the focus: a click shows no ring.
    if (element == PE_FrameFocusRect) {
        if (option->state.testFlag(State_KeyboardFocusChange))
            PlainButton::drawFocusRing(*painter, option->rect, CornerRadius);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

} // namespace orvane
