#pragma once

#include <QWidget>

#include <functional>

namespace orvane {

// Stands in for the start screen until the volume cards arrive: only "Choose Folder...".
class StartScreenPlaceholder final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StartScreenPlaceholder)

public:
    explicit StartScreenPlaceholder(std::function<void()> onChooseFolder, QWidget* parent = nullptr);
};

} // namespace orvane
