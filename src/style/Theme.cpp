/*
 * Sets up the application-wide look once and hands out the colours and fonts that painting code
 * asks for afterwards. The palette takes several of its roles from the same colour functions, so
 * changing one of those alters both the standard widgets and custom drawing. The fonts all start
 * from the application font, which applyDarkAppearance() replaces, so a QFont made before that
 * call keeps the earlier family.
 */
#include "Theme.h"

#include "Colors.h"
#include "FocusRingStyle.h"

#include <QApplication>
#include <QFontInfo>
#include <QGuiApplication>
#include <QPalette>

namespace orvane::Theme {

void applyDarkAppearance(QApplication& application) {
    // QApplication takes ownership of the style. Changing the style can reset the palette, so this
    // comes before setPalette().
    application.setStyle(new FocusRingStyle);
    // fontconfig's sans-serif by the family it stands for ("DejaVu Sans"): under the alias itself Qt
    // finds no other font for a character the family lacks, such as the control pictures in names.
    QFont font = QGuiApplication::font();
    font.setFamily(QFontInfo(font).family());
    application.setFont(font);
    QPalette palette;
    const QColor window = windowBackground();
    const QColor base = controlBackground();
    // Alpha 217 is 0.85 of 255 (216.75, rounded), the opacity primary() asks for.
    const QColor text(255, 255, 255, 217); // primary
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    // Ten percent brighter than the window: 50 per channel becomes 55.
    palette.setColor(QPalette::AlternateBase, window.lighter(110));
    palette.setColor(QPalette::ToolTipBase, base);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, secondary());
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, QColor(60, 60, 62));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, red());
    palette.setColor(QPalette::Link, blue());
    palette.setColor(QPalette::Highlight, blue());
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Light, QColor(80, 80, 84));
    palette.setColor(QPalette::Midlight, QColor(70, 70, 74));
    palette.setColor(QPalette::Mid, QColor(44, 44, 46));
    palette.setColor(QPalette::Dark, QColor(24, 24, 26));
    palette.setColor(QPalette::Shadow, Qt::black);
    // setColor() without a group writes all groups, disabled included, so these overrides must
    // follow the calls above or they would be overwritten.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, tertiary());
    application.setPalette(palette);
}

QColor primary() {
    return Colors::white(0.85);
}
QColor secondary() {
    return Colors::white(0.55);
}
QColor tertiary() {
    return Colors::white(0.25);
}
QColor quaternary() {
    return Colors::white(0.10);
}
QColor quaternaryFill() {
    return Colors::white(0.10);
}

QColor blue() {
    return QColor(10, 132, 255);
}
QColor red() {
    return QColor(255, 69, 58);
}
QColor orange() {
    return QColor(255, 159, 10);
}
QColor grey() {
    return QColor(152, 152, 157);
}
QColor controlBackground() {
    return QColor(30, 30, 30);
}
QColor windowBackground() {
    return QColor(50, 50, 50);
}

// The materials differ mainly in opacity: alpha 217, 204 and 153 of 255 are 0.85, 0.80 and 0.60.
QColor barMaterial() {
    return QColor(30, 30, 30, 217);
}
QColor regularMaterial() {
    return QColor(44, 44, 48, 204);
}
QColor ultraThinMaterial() {
    return QColor(40, 40, 44, 153);
}

// Setting a pixel size replaces the point size of the application font; its other attributes carry
// over.
QFont font(int pixelSize, QFont::Weight weight, qreal tracking) {
    QFont font = QGuiApplication::font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    // Zero keeps the spacing of the application font instead of forcing an absolute one.
    if (tracking != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    return font;
}

QFont title2() {
    return font(17);
}
QFont title3() {
    return font(15);
}
QFont headline() {
    return font(13, QFont::Bold);
}
QFont body() {
    return font(13);
}
QFont callout() {
    return font(12);
}
QFont caption() {
    return font(10);
}
QFont caption2() {
    return font(10);
}

} // namespace orvane::Theme
