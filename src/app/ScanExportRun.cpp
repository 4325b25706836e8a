/*
 * Runs a folder export on a worker thread while a timer on the object's own thread polls it. The
 * worker shares its state through atomics and a mutex-guarded path, and never touches the dialog.
 * Cancelling only sets a flag; every run that poll sees through ends there, with join, dialog
 * removal and then finished.
 */
#include "ScanExportRun.h"

#include <QFile>
#include <QLocale>
#include <QProgressDialog>
#include <QTimer>

#include <csignal>

namespace orvane {

namespace {
constexpr int PollInterval = 100; // milliseconds
} // namespace

ScanExportRun::ScanExportRun(QObject* parent) : QObject(parent), m_timer(new QTimer(this)) {
    m_timer->setInterval(PollInterval);
    connect(m_timer, &QTimer::timeout, this, &ScanExportRun::poll);
}

ScanExportRun::~ScanExportRun() {
    m_isCancelled = true;
    // Destroying a joinable std::thread terminates the process, so the worker is joined first.
    if (m_thread.joinable())
        m_thread.join();
}

bool ScanExportRun::start(const QByteArray& folder, const QByteArray& outputPath, QWidget* window) {
    if (isRunning())
        return false;
    // Reset before the thread exists: a leftover m_isDone would make poll end the new run at its
    // first tick.
    m_isCancelled = false;
    m_isDone = false;
    m_itemCount = 0;
    m_dialog = std::make_unique<QProgressDialog>(QStringLiteral("Exporting..."), QStringLiteral("Cancel"), 0,
                                                 0, window);
    m_dialog->setWindowTitle(QStringLiteral("Export Scan"));
    m_dialog->setMinimumDuration(0);
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    connect(m_dialog.get(), &QProgressDialog::canceled, this, &ScanExportRun::cancel);
    // Both paths are captured by value, as the caller's references may be gone while the thread
    // runs.
    m_thread = std::thread([this, folder, outputPath] {
        // A named pipe whose reader goes away fails the write here; its signal would end the window.
        sigset_t brokenPipe;
        sigemptyset(&brokenPipe);
        sigaddset(&brokenPipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &brokenPipe, nullptr);
        FolderExporter::Observer observer;
        observer.isCancelled = [this] { return m_isCancelled.load(std::memory_order_relaxed); };
        observer.onProgress = [this](qint64 count, const QByteArray& path) {
            m_itemCount = count;
            const std::lock_guard lock(m_mutex);
            m_currentPath = path;
        };
        m_result = FolderExporter::writeFile(folder, outputPath, observer);
        // Set last, so that a poll that sees it finds m_result complete.
        m_isDone = true;
    });
    m_timer->start();
    m_dialog->show();
    return true;
}

void ScanExportRun::poll() {
    if (m_isDone) {
        m_timer->stop();
        // The join makes isRunning() false before finished is emitted, so a handler can already
        // start another run.
        m_thread.join();
        m_dialog.reset();
        Q_EMIT finished(m_result);
        return;
    }
    QByteArray path;
    {
        const std::lock_guard lock(m_mutex);
        path = m_currentPath;
    }
    // The two-argument arg() replaces both markers in one pass, so a "%1" inside the path stays as
    // it is.
    m_dialog->setLabelText(QStringLiteral("Exporting... %1 items\n%2")
                               .arg(QLocale::system().toString(m_itemCount.load()), QFile::decodeName(path)));
}

} // namespace orvane
