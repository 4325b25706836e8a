#include "FileDialogFolderChooser.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QSettings>

namespace orvane {

namespace {

// What the user confirmed in `dialog`, as raw bytes.
std::optional<QByteArray> confirmed(QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return std::nullopt;
    return QFile::encodeName(chosen.first());
}

const QString ExportFilter =
    QStringLiteral("Scan exports (*.json *.json.gz *.json.zst *.gz *.zst);;All files (*)");

} // namespace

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
    return confirmed(dialog);
}

std::optional<QByteArray> FileDialogFolderChooser::chooseScanFile(QWidget* parent) {
    QFileDialog dialog(parent, QStringLiteral("Open a scan file"), QDir::homePath(), ExportFilter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return confirmed(dialog);
}

std::optional<QByteArray> FileDialogFolderChooser::chooseExportFile(QWidget* parent,
                                                                    const QString& suggestedName) {
    QFileDialog dialog(parent, QStringLiteral("Export the scan"), QDir::home().filePath(suggestedName),
                       ExportFilter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    return confirmed(dialog);
}

} // namespace orvane
