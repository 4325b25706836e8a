#pragma once

#include "model/FileNodePtr.h"
#include "model/HardLinkShards.h"

#include <QByteArray>
#include <QList>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orvane {

class FileNode;
class ScanContinuation;
struct ScanEvent;
struct WalkerThread;

// Runs one scan at a time: a walker on its own thread, its events applied on the main thread in order
// (a superseded scan's dropped), the finished tree built beside the main thread and published as
// scanResult. Main thread.
class ScanCoordinator final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScanCoordinator)

public:
    struct ScanProgress {
        qint64 scannedCount = 0;
        QByteArray currentPath; // raw bytes; "Building tree..." while the tree is completed
        double elapsedTime = 0;
        qint64 scanRate = 0;
        bool operator==(const ScanProgress&) const = default;
    };

    struct ScanError {
        QUuid id;
        QByteArray path;
        QString message;
    };

    // Seconds on a monotonic clock; read on the main thread only.
    using Clock = std::function<double()>;
    // Walks a folder as ParallelFileScanner::scan does; called on the walker's thread.
    using Walk =
        std::function<void(const QByteArray& path, const QLocale& locale, ScanContinuation& continuation)>;

    explicit ScanCoordinator(QObject* parent = nullptr);
    // Measures elapsed time and scan rate with `clock` instead of the steady clock, and walks with
    // `walk` (when given) instead of the parallel walker.
    explicit ScanCoordinator(Clock clock, QObject* parent = nullptr);
    ScanCoordinator(Clock clock, Walk walk, QObject* parent = nullptr);
    // Cancels the walkers and waits a moment for their threads to end; a thread that does not (stuck in
    // a file system) is left to end on its own.
    ~ScanCoordinator() override;

    void scan(const QByteArray& path);
    // Scans `path` with `walk` instead of the coordinator's own walk, this once.
    void scanThrough(const QByteArray& path, Walk walk);
    void cancel();

    bool isScanning() const;
    const std::optional<ScanProgress>& scanProgress() const;
    const FileNodePtr& scanResult() const;
    std::optional<double> scanDuration() const;
    const QList<ScanError>& errors() const;

    // Drops the published tree without touching anything else (used when going back home).
    void clearScanResult();
    // Work done on every finished tree before it is published, on the thread that builds it (not the
    // main thread): it may touch that tree only. Set before the first scan.
    using Finisher = std::function<void(FileNode& root)>;
    void setTreeFinisher(Finisher finisher);

    // The finished walker's tree as the application uses it: completed, hard links settled by the
    // walker's `notes`, sorted.
    static FileNodePtr buildTree(FileNodePtr root, HardLinkShards notes = {});

Q_SIGNALS:
    void isScanningChanged(bool isScanning);
    void scanProgressChanged();
    // scanResult now refers to a different tree or to none.
    void scanResultChanged();
    void scanDurationChanged();
    void errorsChanged();
    // A walker's stream turned non-empty (emitted on the walker's thread, queued to drainStreams).
    void streamsPending(QPrivateSignal);

private:
    // Drains every walker's stream.
    void drainStreams();
    // Takes one walker's events one at a time, applies those of the current scan, drops the others,
    // and joins the walker once its stream is finished.
    void drain(quint64 generation);
    WalkerThread* walker(quint64 generation) const;
    void handleEvent(ScanEvent&& event, double elapsed);
    // Publishes the current scan's built tree.
    void adopt(FileNodePtr tree);

    // Cancels the current scan's walker; whatever it still sends is dropped.
    void supersede();
    // Starts the thread that walks `path` for `walker`; a thread that cannot be started leaves the
    // walker's stream with that error, finished.
    void start(const std::shared_ptr<WalkerThread>& walker, const QByteArray& path, Walk walk);
    // Fields an operation changed. Their signals go out once every field holds its new value, so a
    // handler of any of them sees the whole new state.
    enum Change : unsigned {
        ProgressChange = 1,
        ResultChange = 2,
        DurationChange = 4,
        ErrorsChange = 8,
        ScanningChange = 16
    };
    void announce(unsigned changes);

    const Clock m_clock;
    const Walk m_walk;
    Finisher m_finisher;
    std::vector<std::shared_ptr<WalkerThread>> m_walkers;
    // The scan whose events apply; 0 when none runs (the scan task is absent).
    quint64 m_generation = 0;
    quint64 m_lastGeneration = 0;
    double m_startTime = 0;

    bool m_isScanning = false;
    std::optional<ScanProgress> m_scanProgress;
    FileNodePtr m_scanResult;
    std::optional<double> m_scanDuration;
    double m_pendingDuration = 0; // the walker's duration of a tree being built
    QList<ScanError> m_errors;
    // Each error's place in the walk (ScanEvent::Error::walkPosition), by index.
    std::vector<std::vector<quint32>> m_errorPositions;
    // Puts the errors in walk order once the walk is over; returns the change to announce.
    unsigned sortErrorsInWalkOrder();
};

} // namespace orvane
