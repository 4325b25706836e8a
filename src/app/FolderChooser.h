#pragma once

#include <QByteArray>

#include <optional>

class QWidget;

namespace orvane {

// Lets the user pick one folder to scan: folders only, a single selection, the message
// "Choose a folder to scan". Runs modally on the main thread.
class FolderChooser {
public:
    virtual ~FolderChooser() = default;
    // The chosen folder's path as raw bytes; nothing when the user cancels or chooses nothing.
    virtual std::optional<QByteArray> chooseFolder(QWidget* parent) = 0;
};

} // namespace orvane
