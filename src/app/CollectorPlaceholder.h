#pragma once

#include <QWidget>

class QLabel;

namespace orvane {

class AppState;

// Stands in for the collector strip until it arrives: the drop hint, or how many items are collected.
class CollectorPlaceholder final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CollectorPlaceholder)

public:
    explicit CollectorPlaceholder(AppState& state, QWidget* parent = nullptr);

private:
    void refresh();

    AppState& m_state;
    QLabel* m_text;
};

} // namespace orvane
