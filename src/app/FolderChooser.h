#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class QWidget;

namespace orvane {

// Lets the user pick one folder to scan: folders only, a single selection, the message
// "Choose a folder to scan"; and the files that scans are read from and exported to. Runs modally on
// the main thread.
class FolderChooser {
public:
    virtual ~FolderChooser() = default;
    // The chosen folder's path as raw bytes; nothing when the user cancels or chooses nothing.
    virtual std::optional<QByteArray> chooseFolder(QWidget* parent) = 0;
    // An existing export file to open.
    virtual std::optional<QByteArray> chooseScanFile(QWidget* parent) = 0;
    // Where to write an export, `suggestedName` offered.
    virtual std::optional<QByteArray> chooseExportFile(QWidget* parent, const QString& suggestedName) = 0;
};

} // namespace orvane
