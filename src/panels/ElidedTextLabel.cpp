/*
 * Paints wrapped text under an optional caption and reports the height this takes as its size
 * hint. The line breaking is done in wrap; shownLines calls it with the current font and width,
 * and both sizeHint and paintEvent use the result, so the measured height matches what is painted.
 * Changes of text, width or font go through updateLineCount, which asks for a new layout pass when
 * the number of lines differs.
 */
#include "ElidedTextLabel.h"

#include "style/Theme.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace orvane {

namespace {

constexpr int CaptionSpacing = 2;

QFont captionFont() {
    return Theme::font(9, QFont::Bold, 0.5);
}

} // namespace

ElidedTextLabel::ElidedTextLabel(int maxLines, Qt::TextElideMode elideMode, QWidget* parent)
    : QWidget(parent), m_maxLines(maxLines), m_elideMode(elideMode) {
    // Ignored lets the layout set the width whatever the text's length, so a long path cannot
    // widen the panel. Fixed makes the hinted height binding.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void ElidedTextLabel::setText(const QString& text) {
    if (text == m_text)
        return;
    m_text = text;
    updateLineCount();
    // Needed even when the line count is unchanged, since other words may fill the same number of
    // lines.
    update();
}

void ElidedTextLabel::setCaption(const QString& caption) {
    // Compared in capitals, so a caption that differs from the current one in case alone changes
    // nothing.
    const QString shown = caption.toUpper();
    if (shown == m_caption)
        return;
    m_caption = shown;
    updateGeometry();
    update();
}

QStringList ElidedTextLabel::shownLines() const {
    return wrap(m_text, font(), width(), m_maxLines, m_elideMode);
}

QStringList ElidedTextLabel::wrap(const QString& text, const QFont& font, qreal width, int maxLines,
                                  Qt::TextElideMode mode) {
    if (text.isEmpty() || width <= 0 || maxLines <= 0)
        return {};
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    qsizetype lastStart = 0;
    qsizetype end = 0;
    layout.beginLayout();
    while (lines.size() < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        lastStart = line.textStart();
        end = line.textStart() + line.textLength();
        lines << text.mid(lastStart, line.textLength());
    }
    layout.endLayout();
    // The line limit was reached with text left over. The last line is redone from its first
    // character with all the remaining text, so that the elision knows something is missing; with
    // ElideMiddle the text's very end stays visible. The checks at the top ensure there is a last
    // line to replace.
    if (end < text.size())
        lines.last() = QFontMetricsF(font).elidedText(text.mid(lastStart), mode, width);
    // A break at a space leaves the space at the end of its line, where it only takes room.
    for (QString& line : lines) {
        while (line.endsWith(u' '))
            line.chop(1);
    }
    return lines;
}

int ElidedTextLabel::captionHeight() const {
    if (m_caption.isEmpty())
        return 0;
    return int(std::ceil(QFontMetricsF(captionFont()).height())) + CaptionSpacing;
}

void ElidedTextLabel::updateLineCount() {
    const qsizetype count = shownLines().size();
    if (count == m_lineCount)
        return;
    m_lineCount = count;
    updateGeometry();
}

// The width is that of the unwrapped text or the caption, whichever is wider, while the height
// counts the lines wrapped at the current width. The hint therefore changes as the widget is
// resized.
QSize ElidedTextLabel::sizeHint() const {
    const QFontMetricsF metrics(font());
    return {int(std::ceil(std::max(metrics.horizontalAdvance(m_text),
                                   QFontMetricsF(captionFont()).horizontalAdvance(m_caption)))),
            captionHeight() + int(std::ceil(metrics.lineSpacing() * qreal(shownLines().size())))};
}

QSize ElidedTextLabel::minimumSizeHint() const {
    return {0, sizeHint().height()};
}

void ElidedTextLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!m_caption.isEmpty()) {
        const QFont font = captionFont();
        painter.setFont(font);
        painter.setPen(Theme::secondary());
        painter.drawText(QPointF(0, QFontMetricsF(font).ascent()), m_caption);
    }
    painter.setFont(font());
    painter.setPen(Theme::primary());
    const QFontMetricsF metrics(font());
    // drawText at a point places the baseline there, not the top of the text, hence the added
    // ascent.
    qreal baseline = captionHeight() + metrics.ascent();
    for (const QString& line : shownLines()) {
        painter.drawText(QPointF(0, baseline), line);
        baseline += metrics.lineSpacing();
    }
}

void ElidedTextLabel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A new width can change the wrapping. The layout is asked again when the line count differs,
    // so other resizes cause no further pass.
    updateLineCount();
}

void ElidedTextLabel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        updateLineCount();
        // A different font changes the height of a line even if the number of lines stays the
        // same.
        updateGeometry();
    }
    QWidget::changeEvent(event);
}

} // namespace orvane
