/*
 * Runs a modal directory dialog that starts in the home folder and returns the pick as bytes in
 * the file system's encoding; a cancelled dialog or an empty selection gives nullopt.
 */
#include "FileDialogFolderChooser.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>

namespace orvane {

std::optional<QByteArray> FileDialogFolderChooser::chooseFolder(QWidget* parent) {
    QFileDialog dialog(parent, QStringLiteral("Choose a folder to scan"), QDir::homePath());
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return std::nullopt;
    return QFile::encodeName(chosen.first());
}

} // namespace orvane
