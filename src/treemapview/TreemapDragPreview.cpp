/*
 * Paints the small picture that a drag carries along. make measures its text first, since the
 * pixmap needs its final size before painting starts, then hands previewPixmap the content size
 * and a callback. previewPixmap adds padding and background and runs the callback before it
 * returns, so the callbacks can capture locals by reference. Layout is in logical pixels; the
 * ratio only sets how many device pixels back them.
 */
#include "TreemapDragPreview.h"

#include "model/ByteFormatter.h"
#include "model/FileNode.h"
#include "style/Icons.h"
#include "style/Theme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <functional>

namespace orvane::TreemapDragPreview {

namespace {

// The padded row of the drag preview on the regular material.
QPixmap previewPixmap(const QSizeF& contentSize, qreal ratio,
                      const std::function<void(QPainter&)>& paintContent) {
    constexpr double padding = 8;
    const QSizeF size = contentSize + QSizeF(2 * padding, 2 * padding);
    // Content of 100 by 16 gives a size of 116 by 32, so 232 by 64 device pixels at ratio 2.
    QPixmap pixmap((size * ratio).toSize());
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap's contents are undefined, and the corners outside the rounded rectangle are not
    // painted over.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::regularMaterial());
    painter.drawRoundedRect(QRectF(QPointF(0, 0), size), 8, 8);
    painter.translate(padding, padding);
    paintContent(painter);
    return pixmap;
}

} // namespace

QPixmap make(const FileNode* node, qreal ratio) {
    if (!node) {
        const QFont font = Theme::font(11, QFont::Medium);
        const QString text = QStringLiteral("Drag to collector");
        const QFontMetricsF metrics(font);
        return previewPixmap(QSizeF(metrics.horizontalAdvance(text), metrics.height()), ratio,
                             [&](QPainter& painter) {
                                 painter.setFont(font);
                                 painter.setPen(Theme::primary());
                                 // Text drawn at a point sits on its baseline, so the ascent
                                 // brings its top to 0.
                                 painter.drawText(QPointF(0, metrics.ascent()), text);
                             });
    }

    constexpr int iconSize = 14;
    constexpr double spacing = 6;
    const QFont nameFont = Theme::font(13, QFont::Bold, -0.3);
    const QFont sizeFont = Theme::font(11);
    const QFontMetricsF nameMetrics(nameFont);
    const QFontMetricsF sizeMetrics(sizeFont);
    const QString name = node->displayName();
    const QString sizeText = ByteFormatter::format(node->size());
    const double nameWidth = nameMetrics.horizontalAdvance(name);
    const double height = std::max<double>({double(iconSize), nameMetrics.height(), sizeMetrics.height()});
    const QSizeF content(iconSize + spacing + nameWidth + spacing + sizeMetrics.horizontalAdvance(sizeText),
                         height);
    const QPixmap icon =
        Icons::tinted(node->isDirectory() ? QStringLiteral("folder.fill") : QStringLiteral("doc.fill"),
                      iconSize, Theme::secondary(), ratio);
    return previewPixmap(content, ratio, [&](QPainter& painter) {
        // Centres the icon in the row: a height of 18 puts it at y 2.
        painter.drawPixmap(QPointF(0, (height - iconSize) / 2), icon);
        double x = iconSize + spacing;
        painter.setFont(nameFont);
        painter.setPen(Theme::primary());
        painter.drawText(QRectF(x, 0, nameWidth, height), Qt::AlignLeft | Qt::AlignVCenter, name);
        x += nameWidth + spacing;
        painter.setFont(sizeFont);
        painter.setPen(Theme::secondary());
        // What is left after the icon, the name and both gaps is the size text's own advance.
        painter.drawText(QRectF(x, 0, content.width() - x, height), Qt::AlignLeft | Qt::AlignVCenter,
                         sizeText);
    });
}

} // namespace orvane::TreemapDragPreview
