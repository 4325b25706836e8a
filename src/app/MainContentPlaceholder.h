#pragma once

#include <QWidget>

namespace orvane {

class AppState;

// Stands in for the treemap with its panels until they arrive: the treemap area's background with the
// current folder's name and size.
class MainContentPlaceholder final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainContentPlaceholder)

public:
    explicit MainContentPlaceholder(AppState& state, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppState& m_state;
};

} // namespace orvane
