#pragma once

#include "FolderChooser.h"

#include <QTemporaryDir>

namespace orvane {

// The folder chooser as a directory-only QFileDialog titled with the chooser's message, and the file
// choosers as QFileDialogs for opening and saving.
class FileDialogFolderChooser final : public FolderChooser {
public:
    FileDialogFolderChooser();
    std::optional<QByteArray> chooseFolder(QWidget* parent) override;
    std::optional<QByteArray> chooseScanFile(QWidget* parent) override;
    std::optional<QByteArray> chooseExportFile(QWidget* parent, const QString& suggestedName) override;

private:
    // Qt's own dialog reads and writes its history and last folder in the user's QtProject.conf
    // whenever it is made and closed. Orvane keeps nothing between runs: Qt's settings of the user
    // go here for the life of the process instead, and go with it.
    QTemporaryDir m_settings;
};

} // namespace orvane
