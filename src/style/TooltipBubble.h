#pragma once

#include <QFont>
#include <QPointer>
#include <QString>
#include <QWidget>

class QPainter;

namespace orvane {

// Orvane's own tooltip: a bold title and, below it, lines of text on the ultra-thin material in a
// rounded box with a thin light border, the look of the treemap's hover tooltip. The bubble explains
// a control while it is hovered or has the keyboard focus; it is a child of the control's window,
// above everything in it, and pointer events pass through it.
class TooltipBubble final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TooltipBubble)

public:
    static constexpr double PaddingX = 12;
    static constexpr double PaddingY = 8;
    static constexpr double LineSpacing = 3;
    static constexpr double MaxTextWidth = 320;
    // Between the bubble and its control, and the window's edges.
    static constexpr int Gap = 6;

    explicit TooltipBubble(QWidget* window);

    static QFont titleFont();
    static QFont textFont();
    // The box's material and border over `box`.
    static void drawBox(QPainter& painter, const QRectF& box);

    // Shows `title` and `text` (may be empty, may hold several lines) above `anchor`, or below it
    // where the window has no room above; whole inside the window.
    void showFor(const QWidget& anchor, const QString& title, const QString& text);
    // The bubble of a control that explains itself: shown as showFor() does while `wanted` (made in
    // the anchor's window the first time), else hidden. Returns the bubble while it is shown.
    static const TooltipBubble* follow(QPointer<TooltipBubble>& bubble, bool wanted, const QWidget& anchor,
                                       const QString& title, const QString& text);
    const QString& title() const { return m_title; }
    const QString& text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF textRect() const;

    QString m_title;
    QString m_text;
};

} // namespace orvane
