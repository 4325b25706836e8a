/*
 * Runs the executable as a separate process and judges it from outside, by its window captures,
 * error output and exit code. The window tests launch it, poll until a window exists, then capture
 * that window and look for a long run of the treemap background, which tells the treemap screen
 * from the start screen. The option test opens no window and waits for the process to end. The
 * tests share no state: each starts its own process.
 */
#include "ScratchDir.h"
#include "X11Session.h"

#include <QImage>
#include <QRegularExpression>
#include <QTest>

// Starts the real executable under the test's X server, as a user would from a terminal.

using namespace orvane::test::x11;

namespace {

// The treemap area's background; only the treemap screen shows it, at least along the area's margin.
const QRgb TreemapBackground = qRgb(20, 20, 28);

// True when some row of `image` holds a run of at least `length` pixels of `color`.
bool hasRun(const QImage& image, QRgb color, int length) {
    for (int y = 0; y < image.height(); ++y) {
        int run = 0;
        // The count starts afresh in each row, so pixels at the end of one row and the start of
        // the next never add up. With a length of 3, match, match, other, match counts 1, 2, 0, 1
        // and finds nothing.
        for (int x = 0; x < image.width(); ++x) {
            // The mask drops the alpha byte, so only red, green and blue have to agree.
            run = (image.pixel(x, y) & 0xffffff) == (color & 0xffffff) ? run + 1 : 0;
            if (run >= length)
                return true;
        }
    }
    return false;
}

} // namespace

class tst_Launch : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void folderArgumentOpensItsTreemap() {
        orvane::test::ScratchDir scratch;
        QVERIFY(fillWithMedia(scratch));

        LaunchedApp orvane(QStringLiteral(ORVANE_EXECUTABLE), {QFile::decodeName(scratch.path())});
        QByteArray window;
        QVERIFY2(orvane.waitUntil([&] { return !(window = findWindow()).isEmpty(); }, 30),
                 qPrintable(orvane.report()));
        QImage screenshot;
        // The window can appear before the scan has finished, hence a second, longer wait. The
        // condition assigns the capture it tests, so the picture kept below is the one that
        // passed.
        QVERIFY2(orvane.waitUntil(
                     [&] { return hasRun(screenshot = capture(window), TreemapBackground, 200); }, 60),
                 qPrintable(orvane.report()));
        QVERIFY(keep(screenshot, QStringLiteral(ORVANE_ARTIFACT_DIR), QStringLiteral("launch-treemap.png")));
        QVERIFY(!orvane.errors().contains("cannot scan"));
    }

    void missingFolderIsReportedAndTheStartScreenShown() {
        orvane::test::ScratchDir scratch;
        // The folder is never created. The spaces in its name also check that the path arrives as
        // one argument and is quoted whole in the message.
        const QByteArray missing = scratch.filePath("no such folder");
        LaunchedApp orvane(QStringLiteral(ORVANE_EXECUTABLE), {QFile::decodeName(missing)});
        QByteArray window;
        QVERIFY2(orvane.waitUntil([&] { return !(window = findWindow()).isEmpty(); }, 30),
                 qPrintable(orvane.report()));
        // Read without a further wait, so the message must be out by the time the window is found.
        // Only the first line counts; later output does not matter.
        QCOMPARE(orvane.errors().split('\n').first(),
                 "orvane: cannot scan '" + missing + "': No such file or directory");
        // No scan was started, so the start screen is up already and stays.
        const QImage screenshot = capture(window);
        // A null image has no rows, so hasRun would return false for it and the next check would
        // pass without a picture.
        QVERIFY(!screenshot.isNull());
        QVERIFY(!hasRun(screenshot, TreemapBackground, 200));
        QVERIFY(keep(screenshot, QStringLiteral(ORVANE_ARTIFACT_DIR), QStringLiteral("launch-start.png")));
        // A missing folder does not end the program, unlike the wrong arguments in
        // informationOptions_data, which exit with 2.
        QVERIFY(orvane.isRunning());
    }

    void folderChooserScansTheChosenFolder() {
        orvane::test::ScratchDir scratch;
        QVERIFY(scratch.makeFile("Videos/holiday.mkv", 900'000'000));
        QVERIFY(scratch.makeFile("notes.txt", 100'000'000));
        LaunchedApp orvane(QStringLiteral(ORVANE_EXECUTABLE), {});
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
        // The cancelled chooser must be gone before the next Ctrl+O, or the search by title could
        // find the old window again.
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
        QVERIFY(keep(screenshot, QStringLiteral(ORVANE_ARTIFACT_DIR),
                     QStringLiteral("launch-chosen-folder.png")));
    }

    // Qt Test runs informationOptions once for each row here. The last two columns are regular
    // expressions: "^$" rejects text on that stream, while the usage pattern has no end anchor and
    // so checks only the first line of the help.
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
        // An option that opened a window instead of exiting would run into the 10 second limit.
        const orvane::test::ProcessResult run =
            orvane::test::runProcess(QStringLiteral(ORVANE_EXECUTABLE), arguments, {.timeoutMs = 10'000});
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, exitCode);
        const QString printed = QString::fromUtf8(run.output);
        QVERIFY2(QRegularExpression(output).match(printed).hasMatch(), qPrintable(printed));
        const QString complained = QString::fromUtf8(run.errors);
        QVERIFY2(QRegularExpression(errors).match(complained).hasMatch(), qPrintable(complained));
    }
};

// The test process creates no GUI application and so has no window of its own that findWindow
// could pick up.
QTEST_GUILESS_MAIN(tst_Launch)
#include "tst_Launch.moc"
