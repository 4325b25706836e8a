#include <gio/gio.h>

#include "DBusFileManagerService.h"

#include "model/FilePath.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QGuiApplication>

namespace orvane {

DBusFileManagerService::DBusFileManagerService(FolderOpener openFolder, FolderHandler folderHandler)
    : m_openFolder(openFolder ? std::move(openFolder)
                              : FolderOpener([](const QUrl& folder) { QDesktopServices::openUrl(folder); })),
      m_folderHandler(folderHandler ? std::move(folderHandler) : FolderHandler(&defaultFolderHandler)) {}

QString DBusFileManagerService::defaultFolderHandler() {
    GAppInfo* handler = g_app_info_get_default_for_type("inode/directory", FALSE);
    if (!handler)
        return {};
    const QString id = QString::fromUtf8(g_app_info_get_id(handler));
    g_object_unref(handler);
    return id;
}

QByteArray DBusFileManagerService::fileUri(const QByteArray& path) {
    // QUrl::fromLocalFile would first decode the path as text and lose bytes that are not UTF-8.
    return "file://" + path.toPercentEncoding("/");
}

void DBusFileManagerService::reveal(const QByteArray& path) {
    // A relative path would turn its first component into the URI's host.
    if (!path.startsWith('/'))
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QString::fromLatin1(fileUri(path))} << QString();

    // Where Orvane is what opens folders, the fallback would only start another Orvane.
    const auto openParentFolder = [parentFolder = QUrl::fromEncoded(fileUri(FilePath::parentPath(path))),
                                   openFolder = m_openFolder, folderHandler = m_folderHandler] {
        if (folderHandler() != QGuiApplication::desktopFileName() + QStringLiteral(".desktop"))
            openFolder(parentFolder);
    };
    const QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a bus the call never finishes, not even with an error.
    if (!bus.isConnected()) {
        openParentFolder();
        return;
    }
    // The watcher outlives this call and may outlive the service, so it keeps its own copy of
    // the fallback.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, openParentFolder] {
        if (watcher->isError())
            openParentFolder();
        watcher->deleteLater();
    });
}

} // namespace orvane
