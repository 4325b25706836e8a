#pragma once

#include "FolderChooser.h"

namespace orvane {

// The folder chooser as a directory-only QFileDialog titled with the chooser's message.
class FileDialogFolderChooser final : public FolderChooser {
public:
    std::optional<QByteArray> chooseFolder(QWidget* parent) override;
};

} // namespace orvane
