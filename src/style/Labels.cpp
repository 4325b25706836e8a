/*
 * Builds labels whose colour comes from the palette for text and is painted into the pixmap for
 * icons.
 */
#include "Labels.h"

#include "Icons.h"

#include <QLabel>
#include <QPalette>

namespace orvane::Labels {

void setForeground(QWidget& widget, const QColor& color) {
    QPalette palette = widget.palette();
    // Widgets read different roles for their text: a QLabel uses WindowText, a button ButtonText.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, color);
    widget.setPalette(palette);
}

QLabel* create(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    setForeground(*label, color);
    return label;
}

QLabel* icon(const QString& symbol, int pixelSize, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(parent);
    // The ratio is read once from parent, which must not be null here.
    label->setPixmap(Icons::tinted(symbol, pixelSize, color, parent->devicePixelRatioF()));
    return label;
}

} // namespace orvane::Labels
