#pragma once

#include "system/FileManagerService.h"

#include <QString>
#include <QUrl>

#include <functional>

namespace orvane {

// Shows an item through the desktop's org.freedesktop.FileManager1 service, without waiting; failing
// that (an error, no service, no bus) opens its folder, unless the desktop would open it in Orvane.
class DBusFileManagerService final : public FileManagerService {
public:
    using FolderOpener = std::function<void(const QUrl& folder)>;
    // The desktop file id of the application that opens folders on this desktop (for example
    // "org.kde.dolphin.desktop"); empty when there is none.
    using FolderHandler = std::function<QString()>;

    // `openFolder` is the fallback, by default QDesktopServices::openUrl. It is skipped while
    // `folderHandler` (by default defaultFolderHandler) names the application's own launcher, the
    // QGuiApplication::desktopFileName.
    explicit DBusFileManagerService(FolderOpener openFolder = {}, FolderHandler folderHandler = {});

    void reveal(const QByteArray& path) override;

    // The file:// URL of a raw path, every byte outside the unreserved set and "/" percent-encoded.
    static QByteArray fileUri(const QByteArray& path);
    // GIO's default application for "inode/directory", from the desktop's mimeapps.list files as
    // xdg-open reads them.
    static QString defaultFolderHandler();

private:
    FolderOpener m_openFolder;
    FolderHandler m_folderHandler;
};

} // namespace orvane
