#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QWidget;

namespace orvane {

// Text in a given font and foreground style, the way every view of the window draws its labels.
namespace Labels {

// Gives `widget` `color` as its text colour in every palette group.
void setForeground(QWidget& widget, const QColor& color);

QLabel* create(const QString& text, const QFont& font, const QColor& color, QWidget* parent = nullptr);

} // namespace Labels

} // namespace orvane
