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

protected:
    void paintLabel(QPainter& painter) override;
    qreal focusRingRadius() const override { return height() / 2.0; }
};

} // namespace orvane
