#include "Divider.h"

#include "Theme.h"

#include <QPainter>

namespace orvane {

Divider::Divider(Qt::Orientation orientation, QWidget* parent) : QWidget(parent) {
    if (orientation == Qt::Horizontal) {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        setFixedWidth(1);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
}

void Divider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The separator colour of the dark appearance: white at the quaternary opacity.
    painter.fillRect(rect(), Theme::quaternary());
}

} // namespace orvane
