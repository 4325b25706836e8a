#pragma once

#include <QColor>
#include <QFont>

class QApplication;

namespace orvane {

// The application's look in one place: the forced dark palette, the named colours, the translucent
// materials and the text styles. Lengths are device-independent pixels.
namespace Theme {

// Fusion style (with the accent focus ring) and one dark palette, whatever the desktop's theme is.
void applyDarkAppearance(QApplication& application);

// Foreground styles: white at 0.85 / 0.55 / 0.25 / 0.10.
QColor primary();
QColor secondary();
QColor tertiary();
QColor quaternary();
// Quaternary fill: white at 0.10.
QColor quaternaryFill();

QColor blue(); // also the accent colour
QColor red();
QColor orange();
QColor grey();
QColor controlBackground();
QColor windowBackground();

// Translucent materials drawn over what lies behind.
QColor barMaterial();
QColor regularMaterial();
QColor ultraThinMaterial();

// The default font family at `pixelSize`, with `weight` and letter spacing `tracking` (pixels).
QFont font(int pixelSize, QFont::Weight weight = QFont::Normal, qreal tracking = 0);

// Text styles.
QFont title2();
QFont title3();
QFont headline();
QFont body();
QFont callout();
QFont caption();
QFont caption2();

} // namespace Theme

} // namespace orvane
