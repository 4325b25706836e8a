#include "DBusFileManagerService.h"

#include "model/FilePath.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>

namespace orvane {

DBusFileManagerService::DBusFileManagerService(FolderOpener openFolder)
    : m_openFolder(openFolder ? std::move(openFolder)
                              : FolderOpener([](const QUrl& folder) { QDesktopServices::openUrl(folder); })) {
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

    // The watcher outlives this call and may outlive the service, so it keeps its own copy of
    // the fallback.
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call));
    const QUrl parentFolder = QUrl::fromEncoded(fileUri(FilePath::parentPath(path)));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [watcher, parentFolder, openFolder = m_openFolder] {
                         if (watcher->isError())
                             openFolder(parentFolder);
                         watcher->deleteLater();
                     });
}

} // namespace orvane
