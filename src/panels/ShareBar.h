#pragma once

#include <QColor>
#include <QWidget>

class QPainter;

namespace orvane {

// A thin bar showing a node's share of the folder being shown: a faint track and, from its leading
// edge, a fill in the node's colour that never runs past the track's end.
class ShareBar final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShareBar)

public:
    static constexpr int Height = 6;

    explicit ShareBar(QWidget* parent = nullptr);

    double share() const { return m_share; }
    const QColor& color() const { return m_color; }
    // `share` in percent; values above 100 fill the whole track.
    void setShare(double share, const QColor& color);

    // The fill's width for `share` percent of `available`: available × min(share ÷ 100, 1).
    static qreal fillWidth(qreal available, double share);
    static void draw(QPainter& painter, const QRectF& rect, double share, const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_share = 0;
    QColor m_color;
};

} // namespace orvane
