#pragma once

#include "model/FileNodePtr.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>

namespace orvane {

// Runs one scan at a time: starts the walker on its own thread, applies its events on the main thread
// in order (dropping those of a superseded scan), publishes progress and errors, and converts the
// finished tree into the FileNode tree published as scanResult. Main thread only.
class ScanCoordinator final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScanCoordinator)

public:
    struct ScanProgress {
        qint64 scannedCount = 0;
        QByteArray currentPath; // raw bytes; "Building tree..." while the tree is converted
        double elapsedTime = 0;
        qint64 scanRate = 0;
        bool operator==(const ScanProgress&) const = default;
    };

    struct ScanError {
        QUuid id;
        QByteArray path;
        QString message;
    };

    explicit ScanCoordinator(QObject* parent = nullptr);
    // Cancels a running walk and waits for its thread to end.
    ~ScanCoordinator() override;

    void scan(const QByteArray& path);
    void cancel();

    bool isScanning() const;
    const std::optional<ScanProgress>& scanProgress() const;
    const FileNodePtr& scanResult() const;
    std::optional<double> scanDuration() const;
    const QList<ScanError>& errors() const;

    // Drops the published tree without touching anything else (used when going back home).
    void clearScanResult();

Q_SIGNALS:
    void isScanningChanged(bool isScanning);
    void scanProgressChanged();
    // scanResult now refers to a different tree or to none.
    void scanResultChanged();
    void scanDurationChanged();
    void errorsChanged();
};

} // namespace orvane
