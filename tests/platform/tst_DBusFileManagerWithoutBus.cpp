#include "system/linux/DBusFileManagerService.h"

#include <QDBusConnection>
#include <QTest>

using orvane::DBusFileManagerService;

// The file manager service where no session bus can be reached at all: a desktop without D-Bus, or a
// bus that went away. Its own executable, since a process connects to the session bus once.
class tst_DBusFileManagerWithoutBus final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // Set before anything asks for the bus: an address where nothing listens.
        QVERIFY(qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/orvane-test-bus"));
        QVERIFY(!QDBusConnection::sessionBus().isConnected());
    }

    void opensTheParentFolder() {
        QList<QUrl> opened;
        DBusFileManagerService service([&](const QUrl& folder) { opened.append(folder); },
                                       [] { return QStringLiteral("org.kde.dolphin.desktop"); });

        service.reveal("/tmp/a b/#1 100%\xff.txt");
        QTRY_COMPARE(opened.size(), 1);
        QCOMPARE(opened.first().toEncoded(), QByteArray("file:///tmp/a%20b"));
        // Once, not again later.
        QTest::qWait(100);
        QCOMPARE(opened.size(), 1);
    }
};

QTEST_GUILESS_MAIN(tst_DBusFileManagerWithoutBus)
#include "tst_DBusFileManagerWithoutBus.moc"
