#pragma once

#include "Process.h"
#include "ScratchDir.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QStringList>
#include <QTest>

#include <algorithm>

// Driving a real executable on the test's X server (tests/run-with-display.sh): start it, find its
// window, move the pointer and type with xdotool, and take screenshots with ImageMagick's import.
namespace orvane::test::x11 {

inline bool xdotool(const QStringList& arguments) {
    return runProcess(QStringLiteral("xdotool"), arguments).succeeded();
}

inline bool movePointer(const QPoint& to) {
    return xdotool({"mousemove", QString::number(to.x()), QString::number(to.y())});
}

// Presses at `from`, moves in steps past the drag distance to `to` and releases there, with real
// pointer events from the X server. Whoever runs the drag (a window of this process included) is
// served meanwhile.
inline bool dragWithPointer(const QPoint& from, const QPoint& to) {
    QStringList arguments{
        "mousemove", QString::number(from.x()), QString::number(from.y()), "sleep", "0.3", "mousedown", "1"};
    for (int step = 1; step <= 5; ++step) {
        const QPoint at = from + (to - from) * step / 5;
        arguments << "sleep"
                  << "0.1"
                  << "mousemove" << QString::number(at.x()) << QString::number(at.y());
    }
    arguments << "sleep"
              << "0.3"
              << "mouseup"
              << "1";
    return xdotool(arguments);
}

// The ids of the application's visible windows (its main window and any open menu), top-level first.
inline QList<QByteArray> windows() {
    const QByteArray found =
        runProcess(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--class", "^Orvane$"}).output;
    return found.trimmed().isEmpty() ? QList<QByteArray>() : found.trimmed().split('\n');
}

// The id of the application's visible window titled `title`, or empty. Without a window manager Qt
// leaves WM_NAME empty, which is all `xdotool search --name` reads; the class is the application's.
inline QByteArray findWindow(const QString& title = QStringLiteral("Orvane")) {
    for (const QByteArray& window : windows()) {
        const ProcessResult name =
            runProcess(QStringLiteral("xdotool"), {"getwindowname", QString::fromLatin1(window)});
        if (name.succeeded() && name.output.trimmed() == title.toUtf8())
            return window;
    }
    return {};
}

// Gives `window` the keyboard (there is no window manager to do it), then sends it `keys`.
inline bool typeInto(const QByteArray& window, const QStringList& keys) {
    return xdotool(QStringList{"windowfocus", "--sync", QString::fromLatin1(window)} + keys);
}

// `window` ("root" for the whole screen) as an image; null when it could not be taken.
inline QImage capture(const QByteArray& window) {
    return QImage::fromData(
        runProcess(QStringLiteral("/usr/bin/import"), {"-window", QString::fromLatin1(window), "png:-"})
            .output,
        "PNG");
}

// Where `window` lies on the screen.
inline QRect geometry(const QByteArray& window) {
    const QByteArray shell =
        runProcess(QStringLiteral("xdotool"), {"getwindowgeometry", "--shell", QString::fromLatin1(window)})
            .output;
    QRect rect;
    for (const QByteArray& line : shell.split('\n')) {
        const QList<QByteArray> pair = line.split('=');
        if (pair.size() != 2)
            continue;
        const int value = pair[1].toInt();
        if (pair[0] == "X")
            rect.moveLeft(value);
        else if (pair[0] == "Y")
            rect.moveTop(value);
        else if (pair[0] == "WIDTH")
            rect.setWidth(value);
        else if (pair[0] == "HEIGHT")
            rect.setHeight(value);
    }
    return rect;
}

// Pixels of `region` in `shown` that differ by more than a rounding step from `expected`, read at the
// same place less `expectedOrigin` (where `expected` starts in `shown`).
inline qsizetype differingPixels(const QImage& shown, const QRect& region, const QImage& expected,
                                 const QPoint& expectedOrigin = {}) {
    qsizetype count = 0;
    for (int y = region.top(); y <= region.bottom(); ++y) {
        for (int x = region.left(); x <= region.right(); ++x) {
            const QRgb p = shown.pixel(x, y);
            const QRgb q = expected.pixel(QPoint(x, y) - expectedOrigin);
            if (qAbs(qRed(p) - qRed(q)) > 8 || qAbs(qGreen(p) - qGreen(q)) > 8 ||
                qAbs(qBlue(p) - qBlue(q)) > 8)
                ++count;
        }
    }
    return count;
}

// Between tiles the treemap canvas shows its own dark ground, and nothing else while the tiles of a
// tree it has not shown before are being drawn; tiles are far brighter.
inline bool isCanvasGround(QRgb pixel) {
    return std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)}) <= 40;
}

// Whether `region` of a screenshot shows any part of a tile.
inline bool showsTiles(const QImage& image, const QRect& region) {
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x)
            if (!isCanvasGround(image.pixel(x, y)))
                return true;
    return false;
}

// Saves `image` as `name` in `folder` (created when missing).
inline bool keep(const QImage& image, const QString& folder, const QString& name) {
    return QDir().mkpath(folder) && image.save(folder + u'/' + name);
}

// A home-like folder of media whose treemap shows several folders and a loose file.
inline bool fillWithMedia(ScratchDir& scratch) {
    return scratch.makeFile("Videos/holiday.mkv", 900'000'000) &&
           scratch.makeFile("Videos/talk.webm", 260'000'000) &&
           scratch.makeFile("Photos/2024/beach.raw", 140'000'000) &&
           scratch.makeFile("Photos/2024/city.raw", 95'000'000) &&
           scratch.makeFile("Music/album.flac", 120'000'000) && scratch.makeFile("archive.zip", 160'000'000);
}

// The application, ended when this object is. It runs with a home of its own, in a scratch folder
// unless `home` names one, so that nothing it writes (settings, caches, the file dialog's state)
// lands in the home of whoever runs the tests.
class LaunchedApp {
public:
    LaunchedApp(const QString& executable, const QStringList& arguments, const QByteArray& home = {}) {
        const QString folder = QFile::decodeName(home.isEmpty() ? m_home.path() : home);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), folder);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder + QStringLiteral("/.config"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), folder + QStringLiteral("/.cache"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), folder + QStringLiteral("/.local/share"));
        environment.insert(QStringLiteral("XDG_STATE_HOME"), folder + QStringLiteral("/.local/state"));
        m_process.setProcessEnvironment(environment);
        m_process.start(executable, arguments);
    }
    ~LaunchedApp() {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished();
    }
    LaunchedApp(const LaunchedApp&) = delete;
    LaunchedApp& operator=(const LaunchedApp&) = delete;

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
    ScratchDir m_home; // declared first: it outlives the process
    QProcess m_process;
    QByteArray m_errors;
};

} // namespace orvane::test::x11
