#pragma once

#include "FolderChooser.h"

namespace orvane {

// The folder chooser as a directory-only QFileDialog titled with the chooser's message, and the file
// choosers as QFileDialogs for opening and saving.
class FileDialogFolderChooser final : public FolderChooser {
public:
    std::optional<QByteArray> chooseFolder(QWidget* parent) override;
    std::optional<QByteArray> chooseScanFile(QWidget* parent) override;
    std::optional<QByteArray> chooseExportFile(QWidget* parent, const QString& suggestedName) override;
};

} // namespace orvane
