#pragma once

#include <QStringList>
#include <QWidget>

namespace orvane {

// Text wrapped to the widget's width over at most a given number of lines, the last one elided when
// the text does not fit, optionally under a small capital caption.
class ElidedTextLabel : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ElidedTextLabel)

public:
    ElidedTextLabel(int maxLines, Qt::TextElideMode elideMode, QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    void setText(const QString& text);
    // The caption as shown (in capitals); none when empty.
    const QString& caption() const { return m_caption; }
    void setCaption(const QString& caption);

    // The lines shown at the current width.
    QStringList shownLines() const;
    // The lines `text` takes in `font` at `width`: at most `maxLines`, the last elided with `mode`
    // when text is left over. Breaks fall on word boundaries where they can and anywhere inside a word
    // too long for a line, so a long path wraps as well as a sentence.
    static QStringList wrap(const QString& text, const QFont& font, qreal width, int maxLines,
                            Qt::TextElideMode mode);

    // The height of the lines the text takes at the current width. It is the size hint rather than a
    // height-for-width, which layouts nested in a scroll area do not reliably refresh.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int captionHeight() const;
    void updateLineCount();

    QString m_text;
    QString m_caption;
    qsizetype m_lineCount = 0; // at the last width or text seen, to tell layouts when it changes
    int m_maxLines;
    Qt::TextElideMode m_elideMode;
};

} // namespace orvane
