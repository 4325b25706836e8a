#include "panels/VolumeCard.h"
#include "style/Theme.h"
#include "system/linux/LinuxVolumeDetector.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTest>

// The real executable's start screen under the test's X server, with this machine's volumes.

namespace {

QByteArray run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000) || process.exitCode() != 0)
        return {};
    return process.readAllStandardOutput();
}

// Without a window manager Qt leaves the window's name empty; its class is the application's name.
QByteArray findWindow() {
    return run(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--class", "^Orvane$"})
        .split('\n')
        .value(0);
}

QImage capture(const QByteArray& window) {
    return QImage::fromData(run(QStringLiteral("/usr/bin/import"), {"-window", window, "png:-"}), "PNG")
        .convertToFormat(QImage::Format_RGB32);
}

bool isUsageColour(QRgb pixel) {
    for (const QColor& colour : {orvane::Theme::blue(), orvane::Theme::orange(), orvane::Theme::red()}) {
        if ((pixel & 0xffffff) == (colour.rgb() & 0xffffff))
            return true;
    }
    return false;
}

// Usage bar fills: runs of at least `length` pixels in a usage colour, counted at their top row.
int countBars(const QImage& image, int length) {
    int bars = 0;
    for (int y = 1; y < image.height(); ++y) {
        int start = 0;
        for (int x = 0; x <= image.width(); ++x) {
            if (x < image.width() && isUsageColour(image.pixel(x, y)))
                continue;
            if (x - start >= length && !isUsageColour(image.pixel((start + x) / 2, y - 1)))
                ++bars;
            start = x + 1;
        }
    }
    return bars;
}

// True when rows [top, bottom) of the two captures are identical.
bool sameRows(const QImage& a, const QImage& b, int top, int bottom) {
    for (int y = top; y < bottom; ++y) {
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), size_t(a.bytesPerLine())) != 0)
            return false;
    }
    return true;
}

// The application, ended when the test is.
struct Orvane {
    QProcess process;

    Orvane() { process.start(QStringLiteral(ORVANE_EXECUTABLE), QStringList()); }
    ~Orvane() {
        process.terminate();
        if (!process.waitForFinished(5000))
            process.kill();
        process.waitForFinished();
    }
};

} // namespace

class tst_StartScreen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void showsTheVolumesOverTheMovingTiles() {
        // A bar shorter than this could be a sliver of a nearly empty volume; every card is at
        // least 280 wide, so a volume a tenth full draws a longer one.
        constexpr int MinBar = 24;
        const QList<orvane::Volume> volumes = orvane::LinuxVolumeDetector().detectVolumes();
        const auto tenthFull =
            std::count_if(volumes.cbegin(), volumes.cend(), [](const orvane::Volume& volume) {
                return orvane::VolumeCard::usedFraction(volume) >= 0.1;
            });

        Orvane orvane;
        QByteArray window;
        QTRY_VERIFY_WITH_TIMEOUT(
            !(window = findWindow()).isEmpty() || orvane.process.state() == QProcess::NotRunning, 20000);
        QVERIFY2(!window.isEmpty(), orvane.process.readAllStandardError().constData());
        QImage first;
        QTRY_VERIFY_WITH_TIMEOUT(countBars(first = capture(window), MinBar) >= tenthFull && !first.isNull(),
                                 20000);
        const int bars = countBars(first, MinBar);
        QVERIFY2(bars >= tenthFull && bars <= volumes.size(),
                 qPrintable(QStringLiteral("%1 bars for %2 volumes").arg(bars).arg(volumes.size())));

        // The tiles move below, while the top third, where the mask lets none through, stands still.
        QImage later;
        QTRY_VERIFY_WITH_TIMEOUT(
            !sameRows(first, later = capture(window), first.height() / 2, first.height()), 5000);
        QVERIFY(sameRows(first, later, 0, first.height() / 3));

        QDir().mkpath(QStringLiteral(ORVANE_ARTIFACT_DIR));
        QVERIFY(later.save(QStringLiteral(ORVANE_ARTIFACT_DIR "/start-screen.png")));
        QCOMPARE(orvane.process.state(), QProcess::Running);
    }
};

QTEST_GUILESS_MAIN(tst_StartScreen)
#include "tst_StartScreen.moc"
