/*
 * Tints its parent with the window colour, weighted by one minus the opacity: a panel at 0.25 gets
 * 0.75.
 */
#include "FadeVeil.h"

#include "style/Colors.h"

#include <QPainter>

namespace orvane {

FadeVeil::FadeVeil(QWidget* place) : QWidget(place) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void FadeVeil::setPanelOpacity(double opacity) {
    m_opacity = opacity;
    setGeometry(parentWidget()->rect());
    setVisible(opacity < 1);
    // Siblings added later would otherwise lie above the veil.
    raise();
    update();
}

void FadeVeil::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Colors::scaledAlpha(palette().color(QPalette::Window), 1 - m_opacity));
}

} // namespace orvane
