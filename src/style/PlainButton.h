#pragma once

#include <QAbstractButton>
#include <QMargins>

#include <functional>

class QPainter;

namespace orvane {

// A button in the plain style: its label without any chrome, dimmed while it is pressed, and a ring in
// the accent colour while it has the focus (from Tab only: a click leaves the focus where it is).
class PlainButton : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlainButton)

public:
    static constexpr qreal PressedOpacity = 0.6;
    static constexpr int IconSpacing = 6;
    static constexpr qreal FocusRingWidth = 2;

    explicit PlainButton(QWidget* parent = nullptr);
    ~PlainButton() override;

    // Draws a plain label with `paint` over `area` of `painter`, dimmed as a whole while `pressed`. For
    // labels that are no widget of their own too, such as a list's rows.
    static void drawLabel(QPainter& painter, const QRectF& area, bool pressed,
                          const std::function<void(QPainter&)>& paint);

    // Strokes the keyboard focus ring just inside the rounded rectangle `area`: the accent colour,
    // FocusRingWidth wide. For focusable parts that are no widget of their own too.
    static void drawFocusRing(QPainter& painter, const QRectF& area, qreal cornerRadius);

    // Whether the button draws its own focus ring (it does unless told otherwise). A holder that rings
    // more than the button, such as a chip around its small remove button, draws the ring instead.
    void setDrawsFocusRing(bool draws) { m_drawsFocusRing = draws; }
    // Room around the label, so that the focus ring at the edge stays clear of it; none unless set.
    // The size hint and the plain label's drawing keep it.
    void setLabelMargins(const QMargins& margins);
    static constexpr QMargins RingClearance{4, 3, 4, 3};

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) final;
    // Enter and Space click it.
    void keyPressEvent(QKeyEvent* event) override;
    // Draws the label over rect(); the painter is already dimmed while the button is down.
    virtual void paintLabel(QPainter& painter);
    // The corner radius of the focus ring, which follows the widget's edge.
    virtual qreal focusRingRadius() const;

private:
    bool m_drawsFocusRing = true;
    QMargins m_labelMargins;
};

} // namespace orvane
