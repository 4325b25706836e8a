#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QStringList>

namespace orvane {

// The application's icons by their symbol names ("folder.fill", "house", ...), each mapped to one
// icon of the Breeze Dark theme and drawn as a single-colour mask in the colour the caller gives.
namespace Icons {

// Selects the Breeze Dark theme and makes the system icon folders searchable (the offscreen
// platform otherwise searches only the resources). Call once, after the application object exists.
void installTheme();

// Every symbol name the application uses.
QStringList symbolNames();
// The freedesktop icon name for `symbol`; empty for an unknown symbol.
QString themeName(const QString& symbol);

QIcon icon(const QString& symbol);
// `symbol` at `pixelSize` device-independent pixels, every opaque pixel painted `color`.
QPixmap tinted(const QString& symbol, int pixelSize, const QColor& color, qreal devicePixelRatio = 1.0);
// An icon whose pixmaps are tinted `color` in every mode (for buttons and toolbar actions).
QIcon tintedIcon(const QString& symbol, const QColor& color, int pixelSize = 16);

} // namespace Icons

} // namespace orvane
