#pragma once

#include "style/PlainButton.h"

namespace orvane {

// The treemap's control to go up one level: a chevron and the current folder's name in a translucent
// capsule. Its text is the folder's display name.
class NavigateUpView final : public PlainButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NavigateUpView)

public:
    explicit NavigateUpView(QWidget* parent = nullptr);
    ~NavigateUpView() override;

    QSize sizeHint() const override;
    // Sized to its text and moved to the top left corner of its parent, a margin in, no wider than the
    // parent less the margins; again whenever the text or the parent's width changes.
    void placeInCorner();

protected:
    void paintLabel(QPainter& painter) override;
    qreal focusRingRadius() const override { return height() / 2.0; }
};

} // namespace orvane
