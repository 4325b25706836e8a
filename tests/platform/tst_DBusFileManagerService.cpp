#include "Fixtures.h"
#include "ScratchDir.h"
#include "system/linux/DBusFileManagerService.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QGuiApplication>
#include <QTest>

using orvane::DBusFileManagerService;
using orvane::test::ScratchDir;
namespace Fixtures = orvane::test::Fixtures;

namespace {

const QString ServiceName = QStringLiteral("org.freedesktop.FileManager1");
const QString ObjectPath = QStringLiteral("/org/freedesktop/FileManager1");
const QString OwnLauncher = QStringLiteral("io.github.orvane.Orvane.desktop");
// Stands for the desktop's own choice, read through GIO from the test's mimeapps.list.
const QString DesktopsChoice = QStringLiteral("<desktop>");

// A desktop that opens folders with some other file manager.
QString otherFileManager() {
    return QStringLiteral("org.kde.dolphin.desktop");
}

// A stand-in for the desktop's file manager on its own bus connection: it records every ShowItems
// call, and answers with an error when told to.
class FakeFileManager final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    // A named connection is separate from sessionBus(), so calls between the service and the fake
    // really travel through the bus daemon and errors come back as real replies.
    explicit FakeFileManager(bool failing)
        : m_connection(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-fm"))),
          m_failing(failing) {}
    // Gives the name up so that the next test starts without an owner. disconnectFromBus drops
    // just the named entry; the connection itself lasts until the last QDBusConnection that refers
    // to it, here m_connection, is gone.
    ~FakeFileManager() override {
        m_connection.unregisterObject(ObjectPath);
        m_connection.unregisterService(ServiceName);
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-fm"));
    }

    // The object is exported before the name is claimed, so a caller that sees the name owned also
    // finds the object. The result is false if the name cannot be claimed.
    bool registerOnBus() {
        return m_connection.registerObject(ObjectPath, this, QDBusConnection::ExportAllSlots) &&
               m_connection.registerService(ServiceName);
    }

    // Both lists grow by one entry per call, so equal indexes belong to the same call.
    QList<QStringList> uris;
    QStringList startupIds;

public Q_SLOTS:
    // The call is recorded before the error goes out, so a failing fake still shows that it was
    // asked. Without an error, Qt sends the empty reply by itself when the slot returns.
    void ShowItems(const QStringList& items, const QString& startupId) {
        uris.append(items);
        startupIds.append(startupId);
        if (m_failing)
            sendErrorReply(QDBusError::Failed, QStringLiteral("cannot show"));
    }

private:
    QDBusConnection m_connection;
    bool m_failing;
};

// Waits until everything the bus sent this process before now has been handled: the bus keeps the
// order of messages between two connections, so once a ping to the file-manager name (or the bus,
// when it has no owner) is answered, any earlier ShowItems reply has been dispatched too.
bool flushBus() {
    // The choice matters for the ordering: the ping has to go to the connection that would also
    // have sent the ShowItems reply. With no owner, the bus daemon itself answers.
    const bool owned = QDBusConnection::sessionBus().interface()->isServiceRegistered(ServiceName);
    const QDBusMessage ping =
        QDBusMessage::createMethodCall(owned ? ServiceName : QStringLiteral("org.freedesktop.DBus"),
                                       owned ? ObjectPath : QStringLiteral("/org/freedesktop/DBus"),
                                       QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping"));
    // The watcher reports from the event loop, so connecting after the call was sent does not miss
    // the answer.
    QDBusPendingCallWatcher watcher(QDBusConnection::sessionBus().asyncCall(ping));
    bool answered = false;
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &watcher, [&] { answered = true; });
    // Keeps the event loop running, which also lets the fake's slots run in this process. It
    // returns as soon as the answer is in, or false after 30 seconds.
    return QTest::qWaitFor([&] { return answered; }, 30'000);
}

} // namespace

class tst_DBusFileManagerService final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A desktop of the test's own whose mimeapps.list makes Orvane the application for folders, as a
    // user may have chosen; set before GIO reads the folders, which it does once per process.
    void initTestCase() {
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        QGuiApplication::setDesktopFileName(QStringLiteral("io.github.orvane.Orvane"));
        QVERIFY(m_desktop.isValid());
        QVERIFY(m_desktop.makeDir("data/applications") && m_desktop.makeDir("config") &&
                m_desktop.makeDir("system"));
        QVERIFY(Fixtures::writeFile(m_desktop.filePath("data/applications/" + OwnLauncher.toUtf8()),
                                    "[Desktop Entry]\nType=Application\nName=Orvane\nExec=true %f\n"));
        QVERIFY(
            Fixtures::writeFile(m_desktop.filePath("config/mimeapps.list"),
                                "[Default Applications]\ninode/directory=" + OwnLauncher.toUtf8() + ";\n"));
        QVERIFY(qputenv("XDG_DATA_HOME", m_desktop.filePath("data")));
        QVERIFY(qputenv("XDG_CONFIG_HOME", m_desktop.filePath("config")));
        QVERIFY(qputenv("XDG_DATA_DIRS", m_desktop.filePath("system")));
        QVERIFY(qputenv("XDG_CONFIG_DIRS", m_desktop.filePath("system")));
        qunsetenv("XDG_CURRENT_DESKTOP");
    }

    void readsTheDesktopsFolderHandler() {
        QCOMPARE(DBusFileManagerService::defaultFolderHandler(), OwnLauncher);
    }

    void encodesEveryByteOfThePath_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("uri");
        QTest::newRow("plain") << QByteArray("/home/ann/report.txt")
                               << QByteArray("file:///home/ann/report.txt");
        // Encoding works on bytes: a space becomes %20, # becomes %23, % becomes %25 and the lone
        // byte 0xFF becomes %FF. The slashes stay, since they separate the components.
        QTest::newRow("space, #, % and 0xFF")
            << QByteArray("/tmp/a b/#1 100%\xff.txt") << QByteArray("file:///tmp/a%20b/%231%20100%25%FF.txt");
        QTest::newRow("UTF-8 and reserved characters")
            << QByteArray("/m\xc3\xbcsic/?x=1&y;z") << QByteArray("file:///m%C3%BCsic/%3Fx%3D1%26y%3Bz");
        QTest::newRow("root") << QByteArray("/") << QByteArray("file:///");
    }
    void encodesEveryByteOfThePath() {
        QFETCH(QByteArray, path);
        QTEST(DBusFileManagerService::fileUri(path), "uri");
    }

    void callsShowItemsOnTheSessionBus() {
        FakeFileManager fake(false);
        QVERIFY(fake.registerOnBus());
        QList<QUrl> opened;
        DBusFileManagerService service([&](const QUrl& folder) { opened.append(folder); });

        service.reveal("/tmp/a b/#1 100%\xff.txt");
        // reveal does not wait for the file manager, so the check is repeated while events are
        // handled.
        QTRY_COMPARE(fake.uris.size(), 1);
        QCOMPARE(fake.uris.first(), QStringList{"file:///tmp/a%20b/%231%20100%25%FF.txt"});
        QCOMPARE(fake.startupIds.first(), QString());

        // The reply may still be under way when the call has been recorded. Without this round
        // trip the empty list would prove nothing, as a wrong fallback could still follow.
        QVERIFY(flushBus());
        QCOMPARE(opened, QList<QUrl>{});
    }

    void opensTheParentFolderWhenTheCallFails_data() {
        QTest::addColumn<bool>("serviceRuns");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("folder");
        QTest::newRow("no file manager")
            << false << QByteArray("/tmp/a b/#1 100%\xff.txt") << QByteArray("file:///tmp/a%20b");
        QTest::newRow("file manager answers with an error")
            << true << QByteArray("/data/\xff dir/sub/") << QByteArray("file:///data/%FF%20dir");
        QTest::newRow("a top-level item") << false << QByteArray("/srv") << QByteArray("file:///");
    }
    void opensTheParentFolderWhenTheCallFails() {
        QFETCH(bool, serviceRuns);
        QFETCH(QByteArray, path);
        FakeFileManager fake(true);
        if (serviceRuns)
            QVERIFY(fake.registerOnBus());
        QList<QUrl> opened;
        DBusFileManagerService service([&](const QUrl& folder) { opened.append(folder); }, &otherFileManager);

        service.reveal(path);
        QTRY_COMPARE(opened.size(), 1);
        QTEST(opened.first().toEncoded(), "folder");
        QCOMPARE(fake.uris.size(), serviceRuns ? 1 : 0);
    }

    // Where Orvane is what opens folders, opening the parent folder would only start another Orvane.
    void fallbackNeverStartsOrvane_data() {
        QTest::addColumn<QString>("handler");
        QTest::addColumn<int>("opened");
        QTest::newRow("Orvane opens folders") << OwnLauncher << 0;
        QTest::newRow("the desktop chose Orvane") << DesktopsChoice << 0;
        QTest::newRow("a file manager opens folders") << otherFileManager() << 1;
        QTest::newRow("a launcher named like Orvane's")
            << QStringLiteral("io.github.orvane.Orvane2.desktop") << 1;
        QTest::newRow("nothing opens folders") << QString() << 1;
    }
    void fallbackNeverStartsOrvane() {
        QFETCH(QString, handler);
        QFETCH(int, opened);
        QList<QUrl> folders;
        const auto openFolder = [&](const QUrl& folder) { folders.append(folder); };
        DBusFileManagerService service(
            openFolder, handler == DesktopsChoice ? DBusFileManagerService::FolderHandler()
                                                  : [handler] { return handler; });

        service.reveal("/srv/data/report.txt");
        // Once the bus has answered a later call, the error reply to ShowItems has been handled.
        QVERIFY(flushBus());
        QTRY_COMPARE(folders.size(), opened);
    }

    void ignoresARelativePath() {
        FakeFileManager fake(false);
        QVERIFY(fake.registerOnBus());
        QList<QUrl> opened;
        DBusFileManagerService service([&](const QUrl& folder) { opened.append(folder); });

        service.reveal("home/ann");
        // A call sent by mistake would reach the fake before the ping does, so after the answer
        // both empty lists are meaningful.
        QVERIFY(flushBus());
        QCOMPARE(fake.uris.size(), 0);
        QCOMPARE(opened.size(), 0);
    }

private:
    ScratchDir m_desktop;
};

QTEST_GUILESS_MAIN(tst_DBusFileManagerService)
#include "tst_DBusFileManagerService.moc"
