#include "FileDialogFolderChooser.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QSettings>

namespace orvane {

FileDialogFolderChooser::FileDialogFolderChooser() {
    // Orvane has no settings of its own, so nothing else reads the user's. Without a temporary folder
    // the settings go to a path that no one can create.
    const QString path = m_settings.isValid() ? m_settings.path() : QStringLiteral("/dev/null/settings");
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, path);
}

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
