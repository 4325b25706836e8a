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
    const bool isKeyboardFocus = option->state.testFlag(State_KeyboardFocusChange);
    if (element == PE_FrameFocusRect) {
        if (isKeyboardFocus)
            PlainButton::drawFocusRing(*painter, option->rect, CornerRadius);
        return;
    }
    // Fusion marks a focused push button with a faint outline of its own instead: the ring replaces it.
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    if (element == PE_PanelButtonCommand && button && isKeyboardFocus &&
        option->state.testFlag(State_HasFocus)) {
        QStyleOptionButton unfocused(*button);
        unfocused.state &= ~State_HasFocus;
        QProxyStyle::drawPrimitive(element, &unfocused, painter, widget);
        PlainButton::drawFocusRing(*painter, option->rect, CornerRadius);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

} // namespace orvane
