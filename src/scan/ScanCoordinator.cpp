#include "ScanCoordinator.h"

#include "ScanContinuation.h"
#include "ScanEvent.h"
#include "model/FileNode.h"
#include "model/TransferNode.h"

#include <QLocale>
#include <QMetaObject>

#include <algorithm>
#include <chrono>
#include <limits>
#include <variant>

namespace orvane {

namespace {

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

qint64 itemsPerSecond(qint64 count, double elapsed) {
    if (!(elapsed > 0))
        return 0;
    const double rate = double(count) / elapsed;
    return rate >= double(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max()
                                                              : qint64(rate);
}

// Sets `field` to `value` and returns `change` when that changes it, else 0.
template <typename T> unsigned assign(T& field, T value, unsigned change) {
    if (field == value)
        return 0;
    field = std::move(value);
    return change;
}

template <typename... Handlers> struct Overloaded : Handlers... { using Handlers::operator()...; };

} // namespace

// Carries one walker's events to the coordinator's thread as queued calls, in the order they are
// sent, tagged with the walker's scan. Never waits; the coordinator joins the walker before it goes.
class ScanCoordinator::Relay final : public ScanContinuation {
public:
    Relay(ScanCoordinator* coordinator, const Walker& walker)
        : m_coordinator(coordinator), m_walker(walker) {}

    bool isCancelled() const override { return m_walker.cancelled.load(std::memory_order_relaxed); }

    void send(ScanEvent&& event) override {
        QMetaObject::invokeMethod(
            m_coordinator,
            [coordinator = m_coordinator, generation = m_walker.generation,
             event = std::move(event)]() mutable { coordinator->deliver(generation, std::move(event)); },
            Qt::QueuedConnection);
    }

    void finish() override {
        QMetaObject::invokeMethod(
            m_coordinator,
            [coordinator = m_coordinator, generation = m_walker.generation] {
                coordinator->streamFinished(generation);
            },
            Qt::QueuedConnection);
    }

private:
    ScanCoordinator* const m_coordinator;
    const Walker& m_walker;
};

ScanCoordinator::ScanCoordinator(QObject* parent) : ScanCoordinator(steadySeconds, parent) {}

ScanCoordinator::ScanCoordinator(Clock clock, QObject* parent) : QObject(parent), m_clock(std::move(clock)) {}

ScanCoordinator::~ScanCoordinator() {
    for (const std::unique_ptr<Walker>& walker : m_walkers)
        walker->cancelled = true;
    for (const std::unique_ptr<Walker>& walker : m_walkers)
        walker->thread.join();
}

void ScanCoordinator::scan(const QByteArray& path) {
    supersede();
    const unsigned changes =
        assign(m_isScanning, true, ScanningChange) |
        assign(m_scanProgress, std::optional(ScanProgress{0, path, 0, 0}), ProgressChange) |
        assign(m_scanResult, FileNodePtr(), ResultChange) |
        assign(m_scanDuration, std::optional<double>(), DurationChange) |
        (m_errors.isEmpty() ? 0u : unsigned(ErrorsChange));
    m_errors.clear();
    m_startTime = m_clock();

    auto walker = std::make_unique<Walker>();
    walker->generation = m_generation = ++m_lastGeneration;
    // Digit grouping of the user's locale, read here on the main thread for the walker.
    const QLocale locale = QLocale::system();
    walker->thread = std::thread([this, &state = *walker, path, locale] {
        Relay relay(this, state);
        m_scanner.scan(path, locale, relay);
    });
    m_walkers.push_back(std::move(walker));
    announce(changes);
}

void ScanCoordinator::cancel() {
    supersede();
    announce(assign(m_isScanning, false, ScanningChange));
}

void ScanCoordinator::supersede() {
    if (m_generation == 0)
        return;
    for (const std::unique_ptr<Walker>& walker : m_walkers) {
        if (walker->generation == m_generation)
            walker->cancelled = true;
    }
    m_generation = 0;
}

bool ScanCoordinator::isScanning() const {
    return m_isScanning;
}

const std::optional<ScanCoordinator::ScanProgress>& ScanCoordinator::scanProgress() const {
    return m_scanProgress;
}

const FileNodePtr& ScanCoordinator::scanResult() const {
    return m_scanResult;
}

std::optional<double> ScanCoordinator::scanDuration() const {
    return m_scanDuration;
}

const QList<ScanCoordinator::ScanError>& ScanCoordinator::errors() const {
    return m_errors;
}

void ScanCoordinator::clearScanResult() {
    announce(assign(m_scanResult, FileNodePtr(), ResultChange));
}

FileNodePtr ScanCoordinator::buildTree(TransferNode&& root) {
    FileNodePtr tree = std::move(root).toFileNode();
    tree->setParentReferences();
    tree->sortBySize();
    return tree;
}

void ScanCoordinator::deliver(quint64 generation, ScanEvent&& event) {
    if (generation == m_generation)
        handleEvent(std::move(event), m_clock() - m_startTime);
}

void ScanCoordinator::streamFinished(quint64 generation) {
    // The walker has sent everything and is returning, so the join is immediate.
    const auto finished = std::find_if(m_walkers.begin(), m_walkers.end(),
                                       [&](const auto& walker) { return walker->generation == generation; });
    if (finished != m_walkers.end()) {
        (*finished)->thread.join();
        m_walkers.erase(finished);
    }
    // A stream that ends without a result or a cancellation leaves the scan stopped.
    if (generation == m_generation) {
        m_generation = 0;
        announce(assign(m_isScanning, false, ScanningChange));
    }
}

void ScanCoordinator::handleEvent(ScanEvent&& event, double elapsed) {
    const auto progress = [&](ScanEvent::Progress& progress) {
        const qint64 rate = itemsPerSecond(progress.scannedCount, elapsed);
        const ScanProgress next{progress.scannedCount, std::move(progress.currentPath), elapsed, rate};
        return assign(m_scanProgress, std::optional(next), ProgressChange);
    };
    const auto completed = [&](ScanEvent::Completed& completed) {
        const ScanProgress previous = m_scanProgress.value_or(ScanProgress{});
        const ScanProgress building{previous.scannedCount, "Building tree...", elapsed, previous.scanRate};
        return assign(m_scanProgress, std::optional(building), ProgressChange) |
               assign(m_scanResult, buildTree(std::move(completed.root)), ResultChange) |
               assign(m_scanDuration, std::optional(completed.duration), DurationChange) |
               assign(m_isScanning, false, ScanningChange);
    };
    const auto error = [&](ScanEvent::Error& error) {
        m_errors.append(ScanError{QUuid::createUuid(), std::move(error.path), std::move(error.message)});
        return unsigned(ErrorsChange);
    };
    const auto cancelled = [&](ScanEvent::Cancelled&) { return assign(m_isScanning, false, ScanningChange); };
    announce(std::visit(Overloaded{progress, completed, error, cancelled}, event.value));
}

void ScanCoordinator::announce(unsigned changes) {
    if (changes & ProgressChange)
        Q_EMIT scanProgressChanged();
    if (changes & ResultChange)
        Q_EMIT scanResultChanged();
    if (changes & DurationChange)
        Q_EMIT scanDurationChanged();
    if (changes & ErrorsChange)
        Q_EMIT errorsChanged();
    if (changes & ScanningChange)
        Q_EMIT isScanningChanged(m_isScanning);
}

} // namespace orvane
