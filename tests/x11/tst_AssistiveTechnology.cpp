#include "LoopMount.h"
#include "Process.h"
#include "ScratchDir.h"
#include "X11Session.h"

#include "model/ByteFormatter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include <csignal>
#include <unistd.h>

// The real executable read by a real assistive-technology client: the AT-SPI bus of this test's
// session, and the client library a screen reader uses (pyatspi), driven by keys from the X server.

using namespace orvane::test;
using namespace orvane::test::x11;

namespace {

const QString BusLauncher = QStringLiteral("/usr/libexec/at-spi-bus-launcher");
// The system's python, which has the GObject bindings that pyatspi needs.
const QString Python = QStringLiteral("/usr/bin/python3");
const QString Client = QStringLiteral(ORVANE_X11_TEST_DIR "/atspi-client.py");
const QString ApplicationName = QStringLiteral("Orvane");

// One object of the accessible tree as the client reports it.
struct Accessible {
    QString role;
    QString name;
    QString description;
    QList<int> path; // child indexes from the application down
    int children = 0;
    bool focused = false;
};

QList<Accessible> readAccessibles(const QString& mode) {
    const ProcessResult result = runProcess(Python, {Client, ApplicationName, mode}, {.timeoutMs = 60'000});
    QList<Accessible> accessibles;
    if (!result.succeeded())
        return accessibles;
    for (const QByteArray& line : result.output.split('\n')) {
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        if (object.isEmpty())
            continue;
        Accessible accessible{object[u"role"].toString(),        object[u"name"].toString(),
                              object[u"description"].toString(), {},
                              object[u"children"].toInt(),       object[u"focused"].toBool()};
        for (const QJsonValue index : object[u"path"].toArray())
            accessible.path << index.toInt();
        accessibles << accessible;
    }
    return accessibles;
}

// The direct children of `parent` in `tree`.
QList<Accessible> childrenOf(const QList<Accessible>& tree, const Accessible& parent) {
    QList<Accessible> children;
    for (const Accessible& accessible : tree) {
        if (accessible.path.size() == parent.path.size() + 1 &&
            accessible.path.mid(0, parent.path.size()) == parent.path)
            children << accessible;
    }
    return children;
}

QStringList namesOf(const QList<Accessible>& accessibles) {
    QStringList names;
    for (const Accessible& accessible : accessibles)
        names << accessible.name;
    return names;
}

// What has the keyboard focus, as "role: name"; empty when nothing does.
QString focusedObject() {
    const QList<Accessible> focused = readAccessibles(QStringLiteral("focused"));
    return focused.size() == 1 ? focused[0].role + QStringLiteral(": ") + focused[0].name : QString();
}

// The accessibility bus of the test's session (the wrapper started the session bus), with its
// registry; ended with everything it started.
class AccessibilityBus {
public:
    AccessibilityBus() {
        // The bus's socket goes in a folder of this test's, not in the home's cache where another
        // run would meet it.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QFile::decodeName(m_runtime.path()));
        m_launcher.setProcessEnvironment(environment);
        // A process group of its own: the bus daemon and the registry it starts end with it.
        m_launcher.setChildProcessModifier([] { ::setpgid(0, 0); });
        m_launcher.start(BusLauncher, {QStringLiteral("--launch-immediately")});
    }
    ~AccessibilityBus() {
        if (m_launcher.state() == QProcess::NotRunning)
            return;
        ::kill(-pid_t(m_launcher.processId()), SIGTERM);
        if (!m_launcher.waitForFinished(5000)) {
            ::kill(-pid_t(m_launcher.processId()), SIGKILL);
            m_launcher.waitForFinished();
        }
    }
    AccessibilityBus(const AccessibilityBus&) = delete;
    AccessibilityBus& operator=(const AccessibilityBus&) = delete;

    // True once the session bus hands out the accessibility bus's address.
    bool waitUntilReady() {
        const QDeadlineTimer deadline(30'000);
        while (!deadline.hasExpired() && m_launcher.state() != QProcess::NotRunning) {
            if (runProcess(QStringLiteral("dbus-send"), {"--session", "--print-reply", "--dest=org.a11y.Bus",
                                                         "/org/a11y/bus", "org.a11y.Bus.GetAddress"})
                    .succeeded())
                return true;
            QTest::qWait(200);
        }
        return false;
    }

private:
    ScratchDir m_runtime;
    QProcess m_launcher;
};

} // namespace

class tst_AssistiveTechnology : public QObject {
    Q_OBJECT

private:
    ScratchDir m_scratch;
    std::unique_ptr<AccessibilityBus> m_bus;
    std::unique_ptr<LaunchedApp> m_app;
    QByteArray m_window;
    QList<Accessible> m_tree;

    QString folderName() const { return QFile::decodeName(m_scratch.path()).section(u'/', -1); }

private Q_SLOTS:
    // One application for every test: docs/ (3 MB), music/ (2 MB) and notes.txt (1 MB).
    void initTestCase() {
        QVERIFY2(QFile::exists(BusLauncher) && QFile::exists(Python), "run scripts/install-deps.sh");
        QVERIFY(m_scratch.makeFile("docs/report.pdf", 3'000'000));
        QVERIFY(m_scratch.makeFile("music/song.flac", 2'000'000));
        QVERIFY(m_scratch.makeFile("notes.txt", 1'000'000));
        m_bus = std::make_unique<AccessibilityBus>();
        QVERIFY(m_bus->waitUntilReady());

        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        m_app = std::make_unique<LaunchedApp>(QStringLiteral(ORVANE_EXECUTABLE),
                                              QStringList{QFile::decodeName(m_scratch.path())});
        QVERIFY2(m_app->waitUntil([&] { return !windows().isEmpty(); }, 30), qPrintable(m_app->report()));
        m_window = windows().first();
        // The registry knows the application, its treemap screen is up and its sidebar is filled.
        const auto sidebarFilled = [&] {
            m_tree = readAccessibles(QStringLiteral("tree"));
            for (const Accessible& accessible : std::as_const(m_tree)) {
                if (accessible.role == QLatin1String("list") && accessible.name == QLatin1String("Contents"))
                    return accessible.children == 3 + 3; // the rows, then the summary's lines
            }
            return false;
        };
        QVERIFY2(m_app->waitUntil(sidebarFilled, 90), qPrintable(m_app->report()));
    }

    void cleanupTestCase() {
        m_app.reset();
        m_bus.reset();
    }

    void toolBarButtonsByName() {
        QStringList buttons;
        for (const Accessible& accessible : std::as_const(m_tree)) {
            if (accessible.role == QLatin1String("push button"))
                buttons << accessible.name;
        }
        for (const char* title : {"Home", "Scan Folder", "Rescan", "Toggle Sidebar", "Toggle Detail"})
            QVERIFY2(buttons.contains(QLatin1String(title)), qPrintable(buttons.join(u'|')));
    }

    // The sidebar is a list of the folder's entries with their sizes and dates, then its summary.
    void sidebarRowsByName() {
        for (const Accessible& list : std::as_const(m_tree)) {
            if (list.role != QLatin1String("list") || list.name != QLatin1String("Contents"))
                continue;
            const QList<Accessible> rows = childrenOf(m_tree, list);
            QCOMPARE(rows.size(), 3 + 3);
            const QStringList names = namesOf(rows);
            const QStringList starts{"docs, 3.0 MB, ", "music, 2.0 MB, ", "notes.txt, 1.0 MB, "};
            for (int i = 0; i < 3; ++i) {
                QCOMPARE(rows[i].role, QStringLiteral("list item"));
                QVERIFY2(names[i].startsWith(starts[i]), qPrintable(names.join(u'|')));
            }
            QCOMPARE(names.mid(3, 1), QStringList{QStringLiteral("Total Size 6.0 MB")});
            QVERIFY2(names[4].startsWith(QStringLiteral("Files ")), qPrintable(names.join(u'|')));
            return;
        }
        QFAIL("no sidebar list");
    }

    // The treemap is a list whose items are the tiles it shows, the folder's entries among them.
    void treemapTilesByName() {
        for (const Accessible& list : std::as_const(m_tree)) {
            if (list.role == QLatin1String("list") && list.name == QLatin1String("Treemap")) {
                const QList<Accessible> tiles = childrenOf(m_tree, list);
                const QStringList names = namesOf(tiles);
                for (const char* entry : {"docs", "music", "notes.txt"})
                    QVERIFY2(names.contains(QLatin1String(entry)), qPrintable(names.join(u'|')));
                for (const Accessible& tile : tiles)
                    QCOMPARE(tile.role, QStringLiteral("list item"));
                return;
            }
        }
        QFAIL("no treemap list");
    }

    // Keys from the X server move the focus in reading order, and the client reads it back.
    void keysMoveTheFocusAsRead() {
        const auto press = [&](const QStringList& keys) {
            return xdotool(QStringList{"windowfocus", "--sync", QString::fromLatin1(m_window), "key"} + keys);
        };
        QVERIFY(press({"Tab"}));
        QTRY_COMPARE_WITH_TIMEOUT(focusedObject(), QStringLiteral("push button: Home"), 20'000);
        QVERIFY(press({"Tab", "Tab", "Tab", "Tab", "Tab"}));
        QTRY_COMPARE_WITH_TIMEOUT(focusedObject(), QStringLiteral("push button: ") + folderName(), 20'000);
        QVERIFY(press({"Tab"}));
        QTRY_VERIFY_WITH_TIMEOUT(focusedObject().startsWith(QStringLiteral("list item: docs, ")), 20'000);
        QVERIFY(press({"Down"}));
        QTRY_VERIFY_WITH_TIMEOUT(focusedObject().startsWith(QStringLiteral("list item: music, ")), 20'000);
        // Enter on a folder's row opens it; the keyboard stays on the list, now of its entries.
        QVERIFY(press({"Up", "Return"}));
        QTRY_VERIFY_WITH_TIMEOUT(focusedObject().startsWith(QStringLiteral("list item: report.pdf, ")),
                                 20'000);
        // Then the navigate-up control, named by the folder it leaves, and the treemap on its first tile.
        QVERIFY(press({"Tab"}));
        QTRY_COMPARE_WITH_TIMEOUT(focusedObject(), QStringLiteral("push button: docs"), 20'000);
        QVERIFY(press({"Tab"}));
        QTRY_COMPARE_WITH_TIMEOUT(focusedObject(), QStringLiteral("list item: report.pdf"), 20'000);
    }

    // A volume that keeps half its blocks for root: the card's figures are df's, read as a screen
    // reader reads the card. Last: it starts the application again, on the start screen.
    void volumeCardFiguresAsDf() {
        m_app.reset();
        ScratchDir scratch;
        QVERIFY(scratch.makeDir("Reserve Disk"));
        const QByteArray mountPoint = scratch.filePath("Reserve Disk");
        const LoopMount image(scratch.filePath("disk.img"), mountPoint, {"-m", "50"});
        if (!image.isMounted())
            QSKIP("cannot loop-mount an ext4 image here (needs root and a loop device)");
        const ProcessResult df = runProcess(
            QStringLiteral("df"), {"-B1", "--output=used,avail,size", QFile::decodeName(mountPoint)});
        QVERIFY(df.succeeded());
        const QList<QByteArray> figures = df.output.split('\n').value(1).simplified().split(' ');
        QCOMPARE(figures.size(), 3);
        const QString expected =
            QFile::decodeName(mountPoint) + QStringLiteral(", ") +
            orvane::ByteFormatter::format(figures[0].toULongLong()) + QStringLiteral(" used, ") +
            orvane::ByteFormatter::format(figures[1].toULongLong()) + QStringLiteral(" free, ") +
            orvane::ByteFormatter::format(figures[2].toULongLong()) + QStringLiteral(" total");

        m_app = std::make_unique<LaunchedApp>(QStringLiteral(ORVANE_EXECUTABLE), QStringList{});
        QString seen;
        const auto cardRead = [&] {
            for (const Accessible& accessible : readAccessibles(QStringLiteral("tree"))) {
                if (accessible.role == QLatin1String("push button") &&
                    accessible.name == QLatin1String("Reserve Disk")) {
                    seen = accessible.description;
                    return true;
                }
            }
            return false;
        };
        QVERIFY2(m_app->waitUntil(cardRead, 90), qPrintable(m_app->report()));
        QCOMPARE(seen, expected);
        m_app.reset();
    }
};

QTEST_MAIN(tst_AssistiveTechnology)
#include "tst_AssistiveTechnology.moc"
