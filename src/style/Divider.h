#pragma once

#include <QWidget>

namespace orvane {

// A one-pixel separating line in the separator colour: horizontal between stacked views, vertical
// between views side by side.
class Divider final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Divider)

public:
    explicit Divider(Qt::Orientation orientation, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace orvane
