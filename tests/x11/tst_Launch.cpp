#include "ScratchDir.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

// Starts the real executable under the test's X server, as a user would from a terminal.

namespace {

// The treemap area's background; only the treemap screen shows it, at least along the area's margin.
const QRgb TreemapBackground = qRgb(20, 20, 28);

// The program's standard output, when it ran and succeeded.
std::optional<QByteArray> run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

// The id of the application's visible window titled `title`, or empty. Without a window manager Qt
// leaves WM_NAME empty, which is all `xdotool search --name` reads; the class is the application's.
QByteArray findWindow(const QString& title = QStringLiteral("Orvane")) {
    const QByteArray windows =
        run(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--class", "^Orvane$"})
            .value_or(QByteArray());
    for (const QByteArray& window : windows.split('\n')) {
        const std::optional<QByteArray> name =
            run(QStringLiteral("xdotool"), {"getwindowname", QString::fromLatin1(window)});
        if (!window.isEmpty() && name && name->trimmed() == title.toUtf8())
            return window;
    }
    return {};
}

// Gives `window` the keyboard (there is no window manager to do it), then sends it `keys`.
bool typeInto(const QByteArray& window, const QStringList& keys) {
    return run(QStringLiteral("xdotool"),
               QStringList{"windowfocus", "--sync", QString::fromLatin1(window)} + keys)
        .has_value();
}

QImage capture(const QByteArray& window) {
    return QImage::fromData(
        run(QStringLiteral("/usr/bin/import"), {"-window", window, "png:-"}).value_or(QByteArray()), "PNG");
}

// True when some row of `image` holds a run of at least `length` pixels of `color`.
bool hasRun(const QImage& image, QRgb color, int length) {
    for (int y = 0; y < image.height(); ++y) {
        int run = 0;
        for (int x = 0; x < image.width(); ++x) {
            run = (image.pixel(x, y) & 0xffffff) == (color & 0xffffff) ? run + 1 : 0;
            if (run >= length)
                return true;
        }
    }
    return false;
}

void keep(const QImage& image, const QString& name) {
    QDir().mkpath(QStringLiteral(ORVANE_ARTIFACT_DIR));
    QVERIFY(image.save(QStringLiteral(ORVANE_ARTIFACT_DIR "/") + name));
}

// The application, ended when the test is.
class Orvane {
public:
    explicit Orvane(const QStringList& arguments) {
        m_process.start(QStringLiteral(ORVANE_EXECUTABLE), arguments);
    }
    ~Orvane() {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished();
    }

    // Polls `condition` until it holds; false after `seconds`, or as soon as the application ends.
    template <typename Condition> bool waitUntil(Condition condition, int seconds) {
        const QDeadlineTimer deadline(seconds * 1000);
        while (!deadline.hasExpired()) {
            m_errors += m_process.readAllStandardError();
            if (m_process.state() == QProcess::NotRunning)
                return false;
            if (condition())
                return true;
            QTest::qWait(100);
        }
        return false;
    }

    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }
    // Everything the application wrote to standard error so far.
    const QByteArray& errors() {
        m_errors += m_process.readAllStandardError();
        return m_errors;
    }
    QString report() {
        return QStringLiteral("running: %1, exit code %2, standard error:\n%3")
            .arg(isRunning())
            .arg(m_process.exitCode())
            .arg(QString::fromLocal8Bit(errors()));
    }

private:
    QProcess m_process;
    QByteArray m_errors;
};

} // namespace

class tst_Launch : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void folderArgumentOpensItsTreemap() {
        orvane::test::ScratchDir scratch;
        QVERIFY(scratch.makeFile("Videos/holiday.mkv", 900'000'000));
        QVERIFY(scratch.makeFile("Videos/talk.webm", 260'000'000));
        QVERIFY(scratch.makeFile("Photos/2024/beach.raw", 140'000'000));
        QVERIFY(scratch.makeFile("Photos/2024/city.raw", 95'000'000));
        QVERIFY(scratch.makeFile("Music/album.flac", 120'000'000));
        QVERIFY(scratch.makeFile("archive.zip", 160'000'000));

        Orvane orvane({QFile::decodeName(scratch.path())});
        QByteArray window;
        QVERIFY2(orvane.waitUntil([&] { return !(window = findWindow()).isEmpty(); }, 30),
                 qPrintable(orvane.report()));
        QImage screenshot;
        QVERIFY2(orvane.waitUntil(
                     [&] { return hasRun(screenshot = capture(window), TreemapBackground, 200); }, 60),
                 qPrintable(orvane.report()));
        keep(screenshot, QStringLiteral("launch-treemap.png"));
        QVERIFY(!orvane.errors().contains("cannot scan"));
    }

    void missingFolderIsReportedAndTheStartScreenShown() {
        orvane::test::ScratchDir scratch;
        const QByteArray missing = scratch.filePath("no such folder");
        Orvane orvane({QFile::decodeName(missing)});
        QByteArray window;
        QVERIFY2(orvane.waitUntil([&] { return !(window = findWindow()).isEmpty(); }, 30),
                 qPrintable(orvane.report()));
        QCOMPARE(orvane.errors().split('\n').first(),
                 "orvane: cannot scan '" + missing + "': No such file or directory");
        // No scan was started, so the start screen is up already and stays.
        const QImage screenshot = capture(window);
        QVERIFY(!screenshot.isNull());
        QVERIFY(!hasRun(screenshot, TreemapBackground, 200));
        keep(screenshot, QStringLiteral("launch-start.png"));
        QVERIFY(orvane.isRunning());
    }

    void folderChooserScansTheChosenFolder() {
        orvane::test::ScratchDir scratch;
        QVERIFY(scratch.makeFile("Videos/holiday.mkv", 900'000'000));
        QVERIFY(scratch.makeFile("notes.txt", 100'000'000));
        Orvane orvane({});
        QByteArray window;
        QVERIFY2(orvane.waitUntil([&] { return !(window = findWindow()).isEmpty(); }, 30),
                 qPrintable(orvane.report()));
        const QString chooserTitle = QStringLiteral("Choose a folder to scan");

        // Escape in the chooser cancels it; the start screen stays.
        QVERIFY(typeInto(window, {"key", "ctrl+o"}));
        QByteArray chooser;
        QVERIFY2(orvane.waitUntil([&] { return !(chooser = findWindow(chooserTitle)).isEmpty(); }, 30),
                 qPrintable(orvane.report()));
        QVERIFY(typeInto(chooser, {"key", "Escape"}));
        QVERIFY2(orvane.waitUntil([&] { return findWindow(chooserTitle).isEmpty(); }, 30),
                 qPrintable(orvane.report()));
        QVERIFY(!hasRun(capture(window), TreemapBackground, 200));

        // A folder typed into the chooser and confirmed is scanned.
        QVERIFY(typeInto(window, {"key", "ctrl+o"}));
        QVERIFY2(orvane.waitUntil([&] { return !(chooser = findWindow(chooserTitle)).isEmpty(); }, 30),
                 qPrintable(orvane.report()));
        QVERIFY(typeInto(chooser, {"type", "--delay", "20", QFile::decodeName(scratch.path())}));
        QVERIFY(typeInto(chooser, {"key", "Return"}));
        QImage screenshot;
        QVERIFY2(orvane.waitUntil(
                     [&] { return hasRun(screenshot = capture(window), TreemapBackground, 200); }, 60),
                 qPrintable(orvane.report()));
        QVERIFY(findWindow(chooserTitle).isEmpty());
        keep(screenshot, QStringLiteral("launch-chosen-folder.png"));
    }

    void informationOptions_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("errors");
        const QString usage = QStringLiteral("^Usage: orvane \\[OPTION\\]\\.\\.\\. \\[FOLDER\\]\n");
        QTest::newRow("--help") << QStringList{"--help"} << 0 << usage << "^$";
        QTest::newRow("-h before a folder") << QStringList{"-h", "/tmp"} << 0 << usage << "^$";
        QTest::newRow("--version") << QStringList{"--version"} << 0 << "^orvane \\d+\\.\\d+\\.\\d+\n$"
                                   << "^$";
        QTest::newRow("unknown option") << QStringList{"--frobnicate", "/tmp"} << 2 << "^$"
                                        << "^orvane: unknown option '--frobnicate'\n";
        QTest::newRow("two folders") << QStringList{"/tmp", "/usr"} << 2 << "^$"
                                     << "^orvane: only one folder";
    }

    void informationOptions() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, output);
        QFETCH(QString, errors);
        QProcess process;
        process.start(QStringLiteral(ORVANE_EXECUTABLE), arguments);
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), exitCode);
        const QString printed = QString::fromUtf8(process.readAllStandardOutput());
        QVERIFY2(QRegularExpression(output).match(printed).hasMatch(), qPrintable(printed));
        const QString complained = QString::fromUtf8(process.readAllStandardError());
        QVERIFY2(QRegularExpression(errors).match(complained).hasMatch(), qPrintable(complained));
    }
};

QTEST_GUILESS_MAIN(tst_Launch)
#include "tst_Launch.moc"
