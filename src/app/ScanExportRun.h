#pragma once

#include "exchange/FolderExporter.h"

#include <QByteArray>
#include <QObject>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

class QProgressDialog;
class QTimer;
class QWidget;

namespace orvane {

// "Export Scan...": the export of a folder written beside the main thread, with a progress dialog
// that shows the items written and the path being read, and cancels. One run at a time; a run that
// outlives the window is cancelled and waited for.
class ScanExportRun final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScanExportRun)

public:
    explicit ScanExportRun(QObject* parent = nullptr);
    ~ScanExportRun() override;

    // Starts writing the export of `folder` to `outputPath`, the dialog over `window`; false while
    // another run is going.
    bool start(const QByteArray& folder, const QByteArray& outputPath, QWidget* window);
    bool isRunning() const { return m_thread.joinable(); }
    void cancel() { m_isCancelled = true; }

Q_SIGNALS:
    // The run is over: written, cancelled or failed (the result says which and why).
    void finished(const orvane::FolderExporter::Result& result);

private:
    void poll();

    std::thread m_thread;
    std::atomic<bool> m_isCancelled = false;
    std::atomic<bool> m_isDone = false;
    std::atomic<qint64> m_itemCount = 0;
    std::mutex m_mutex;
    QByteArray m_currentPath;        // guarded by m_mutex
    FolderExporter::Result m_result; // written by the thread before m_isDone
    QTimer* m_timer;
    std::unique_ptr<QProgressDialog> m_dialog;
};

} // namespace orvane
