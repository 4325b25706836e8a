#pragma once

#include "system/FileManagerService.h"

#include <QUrl>

#include <functional>

namespace orvane {

// Shows an item through the desktop's org.freedesktop.FileManager1 service on the session bus,
// without waiting for it; when the service answers with an error (or there is none) the parent
// folder is opened instead.
class DBusFileManagerService final : public FileManagerService {
public:
    using FolderOpener = std::function<void(const QUrl& folder)>;

    // `openFolder` is the fallback; by default QDesktopServices::openUrl.
    explicit DBusFileManagerService(FolderOpener openFolder = {});

    void reveal(const QByteArray& path) override;

    // The file:// URL of a raw path, every byte outside the unreserved set and "/" percent-encoded.
    static QByteArray fileUri(const QByteArray& path);

private:
    FolderOpener m_openFolder;
};

} // namespace orvane
