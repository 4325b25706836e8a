#pragma once

#include "ScratchDir.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QStringList>
#include <QTest>

#include <optional>

// Driving a real executable on the test's X server (tests/run-with-display.sh): start it, find its
// window, move the pointer and type with xdotool, and take screenshots with ImageMagick's import.
namespace orvane::test::x11 {

// The program's standard output, when it ran and succeeded within 10 seconds.
inline std::optional<QByteArray> run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

inline bool xdotool(const QStringList& arguments) {
    return run(QStringLiteral("xdotool"), arguments).has_value();
}

// The ids of the application's visible windows (its main window and any open menu), top-level first.
inline QList<QByteArray> windows() {
    const QByteArray found =
        run(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--class", "^Orvane$"})
            .value_or(QByteArray());
    return found.trimmed().isEmpty() ? QList<QByteArray>() : found.trimmed().split('\n');
}

// `window` ("root" for the whole screen) as an image; null when it could not be taken.
inline QImage capture(const QByteArray& window) {
    return QImage::fromData(
        run(QStringLiteral("/usr/bin/import"), {"-window", QString::fromLatin1(window), "png:-"})
            .value_or(QByteArray()),
        "PNG");
}

// Where `window` lies on the screen.
inline QRect geometry(const QByteArray& window) {
    const QByteArray shell =
        run(QStringLiteral("xdotool"), {"getwindowgeometry", "--shell", QString::fromLatin1(window)})
            .value_or(QByteArray());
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

// The application, ended when this object is.
class LaunchedApp {
public:
    LaunchedApp(const QString& executable, const QStringList& arguments) {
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
    QProcess m_process;
    QByteArray m_errors;
};

} // namespace orvane::test::x11
