#pragma once

#include "FolderChooser.h"

#include <QTemporaryDir>

namespace orvane {

// The folder chooser as a directory-only QFileDialog titled with the chooser's message: the desktop's
// own dialog (its portal, GTK's or KDE's) where Qt's platform theme offers one, else Qt's.
class FileDialogFolderChooser final : public FolderChooser {
public:
    FileDialogFolderChooser();
    std::optional<QByteArray> chooseFolder(QWidget* parent) override;

private:
    // Qt's own dialog reads and writes its history and last folder in the user's QtProject.conf
    // whenever it is made and closed. Orvane keeps nothing between runs: Qt's settings of the user
    // go here for the life of the process instead, and go with it.
    QTemporaryDir m_settings;
};

} // namespace orvane
