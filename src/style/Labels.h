#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QWidget;

namespace orvane {

// Labels the way every view of the window makes them: text in a font and foreground style, or an icon.
namespace Labels {

// Gives `widget` `color` as its text colour in every palette group.
void setForeground(QWidget& widget, const QColor& color);

QLabel* create(const QString& text, const QFont& font, const QColor& color, QWidget* parent = nullptr);
// A label showing the icon `symbol` at `pixelSize`, tinted `color`, at `parent`'s pixel ratio.
QLabel* icon(const QString& symbol, int pixelSize, const QColor& color, QWidget* parent);

} // namespace Labels

} // namespace orvane
