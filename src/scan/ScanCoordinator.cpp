#include "ScanCoordinator.h"

#include "ParallelFileScanner.h"
#include "ScanContinuation.h"
#include "ScanEvent.h"
#include "ScanReporter.h"
#include "WalkerRelay.h"
#include "WalkerThread.h"
#include "model/FileNode.h"
#include "model/FileTree.h"
#include "model/HardLinkShards.h"

#include <QLocale>
#include <QMetaObject>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <mutex>
#include <numeric>
#include <system_error>
#include <thread>
#include <variant>

namespace orvane {

namespace {

// How long quitting waits for cancelled walkers before it leaves them behind.
constexpr std::chrono::milliseconds WindDownTime(500);

// Under a sanitizer its own allocator holds the memory; glibc's trim would walk arenas that were never
// set up.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool AllocatorIsGlibc = false;
#else
constexpr bool AllocatorIsGlibc = true;
#endif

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

ScanCoordinator::ScanCoordinator(QObject* parent) : ScanCoordinator(steadySeconds, parent) {}

ScanCoordinator::ScanCoordinator(Clock clock, QObject* parent)
    : ScanCoordinator(std::move(clock), {}, parent) {}

ScanCoordinator::ScanCoordinator(Clock clock, Walk walk, QObject* parent)
    : QObject(parent), m_clock(std::move(clock)),
      m_walk(walk ? std::move(walk)
                  : [](const QByteArray& path, const QLocale& locale, ScanContinuation& continuation) {
                        ParallelFileScanner().scan(path, locale, continuation);
                    }) {
    connect(this, &ScanCoordinator::streamsPending, this, &ScanCoordinator::drainStreams,
            Qt::QueuedConnection);
}

ScanCoordinator::~ScanCoordinator() {
    for (const std::shared_ptr<WalkerThread>& walker : m_walkers)
        walker->cancel();
    // Cancelled walkers end within moments; one that has not by then is stuck in the kernel (a hung
    // mount) and is left to end on its own, whenever that is: the process may be quitting.
    const auto deadline = std::chrono::steady_clock::now() + WindDownTime;
    for (const std::shared_ptr<WalkerThread>& walker : m_walkers) {
        bool finished = false;
        {
            std::unique_lock lock(walker->mutex);
            finished = walker->ended.wait_until(lock, deadline, [&] { return walker->finished; });
        }
        walker->unlink();
        if (!walker->thread.joinable())
            continue;
        if (finished)
            walker->thread.join();
        else
            walker->thread.detach();
    }
}

void ScanCoordinator::scan(const QByteArray& path) {
    scanThrough(path, m_walk);
}

void ScanCoordinator::scanThrough(const QByteArray& path, Walk walk) {
    supersede();
    const unsigned changes =
        assign(m_isScanning, true, ScanningChange) |
        assign(m_scanProgress, std::optional(ScanProgress{0, path, 0, 0}), ProgressChange) |
        assign(m_scanResult, FileNodePtr(), ResultChange) |
        assign(m_scanDuration, std::optional<double>(), DurationChange) |
        (m_errors.isEmpty() ? 0u : unsigned(ErrorsChange));
    m_errors.clear();
    m_errorPositions.clear();
    m_startTime = m_clock();

    // The walker's thread wakes the coordinator through a signal: its connection stays with the
    // coordinator, where a queued call of a member function would share a call object that the
    // walker's thread may free.
    auto walker = std::make_shared<WalkerThread>(++m_lastGeneration,
                                                 [this] { Q_EMIT streamsPending(QPrivateSignal()); });
    m_generation = walker->generation;
    m_walkers.push_back(walker);
    start(walker, path, std::move(walk));
    announce(changes);
}

void ScanCoordinator::start(const std::shared_ptr<WalkerThread>& walker, const QByteArray& path, Walk walk) {
    // Digit grouping of the user's locale, read here on the main thread for the walker.
    const QLocale locale = QLocale::system();
    try {
        // The thread takes its own copies: it may outlive the coordinator.
        walker->thread =
            std::thread([state = walker, walk = std::move(walk), path, locale, finisher = m_finisher] {
                WalkerRelay(*state).run(walk, path, locale, finisher);
            });
    } catch (const std::system_error& failure) {
        // Drained as the stream of a walk that failed at once.
        WalkerRelay(*walker).fail(path, ScanReporter::threadFailureText(failure));
    }
}

void ScanCoordinator::cancel() {
    supersede();
    announce(assign(m_isScanning, false, ScanningChange));
}

void ScanCoordinator::supersede() {
    if (m_generation == 0)
        return;
    for (const std::shared_ptr<WalkerThread>& walker : m_walkers) {
        if (walker->generation == m_generation)
            walker->cancel();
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

FileNodePtr ScanCoordinator::buildTree(FileNodePtr root, HardLinkShards notes) {
    // The walk's threads kept what they freed on their way (listings, gathered entries) for reuse;
    // given back now, it makes room for what completing the tree takes.
    if constexpr (AllocatorIsGlibc)
        malloc_trim(0);
    FileNodePtr tree = root->tree().complete(root.get(), std::move(notes));
    tree->sortBySize();
    return tree;
}

void ScanCoordinator::drainStreams() {
    std::vector<quint64> generations;
    for (const std::shared_ptr<WalkerThread>& walker : m_walkers)
        generations.push_back(walker->generation);
    for (const quint64 generation : generations)
        drain(generation);
}

void ScanCoordinator::drain(quint64 generation) {
    // Looked up afresh for every event: a handler may start another scan in between.
    while (WalkerThread* source = walker(generation)) {
        std::optional<ScanEvent> event;
        FileNodePtr built;
        {
            const std::lock_guard lock(source->mutex);
            if (!source->events.empty()) {
                event = std::move(source->events.front());
                source->events.pop_front();
            } else if (source->built) {
                built = std::move(source->built);
            } else if (!source->finished) {
                return;
            }
        }
        if (event) {
            if (generation == m_generation)
                handleEvent(std::move(*event), m_clock() - m_startTime);
            continue;
        }
        if (built) {
            // A superseded scan's tree is dropped here; a big one is freed away from this thread.
            if (generation == m_generation)
                adopt(std::move(built));
            continue;
        }
        // The stream is finished: the walker is returning, so the join is immediate.
        if (source->thread.joinable())
            source->thread.join();
        std::erase_if(m_walkers, [&](const auto& candidate) { return candidate.get() == source; });
        // A stream that ends without a result or a cancellation leaves the scan stopped.
        if (generation == m_generation) {
            m_generation = 0;
            announce(assign(m_isScanning, false, ScanningChange));
        }
        return;
    }
}

WalkerThread* ScanCoordinator::walker(quint64 generation) const {
    const auto found = std::find_if(m_walkers.begin(), m_walkers.end(), [&](const auto& candidate) {
        return candidate->generation == generation;
    });
    return found == m_walkers.end() ? nullptr : found->get();
}

void ScanCoordinator::handleEvent(ScanEvent&& event, double elapsed) {
    const auto progress = [&](ScanEvent::Progress& progress) {
        const qint64 rate = itemsPerSecond(progress.scannedCount, elapsed);
        const ScanProgress next{progress.scannedCount, std::move(progress.currentPath), elapsed, rate};
        return assign(m_scanProgress, std::optional(next), ProgressChange);
    };
    // The tree is being built on the walker's thread meanwhile; adopt() publishes it.
    const auto completed = [&](ScanEvent::Completed& completed) {
        const ScanProgress previous = m_scanProgress.value_or(ScanProgress{});
        const ScanProgress building{previous.scannedCount, "Building tree...", elapsed, previous.scanRate};
        m_pendingDuration = completed.duration;
        return assign(m_scanProgress, std::optional(building), ProgressChange) | sortErrorsInWalkOrder();
    };
    const auto error = [&](ScanEvent::Error& error) {
        m_errors.append(ScanError{QUuid::createUuid(), std::move(error.path), std::move(error.message)});
        m_errorPositions.push_back(std::move(error.walkPosition));
        return unsigned(ErrorsChange);
    };
    const auto cancelled = [&](ScanEvent::Cancelled&) { return assign(m_isScanning, false, ScanningChange); };
    announce(std::visit(Overloaded{progress, completed, error, cancelled}, event.value));
}

unsigned ScanCoordinator::sortErrorsInWalkOrder() {
    std::vector<qsizetype> order(std::size_t(m_errors.size()));
    std::iota(order.begin(), order.end(), 0);
    // Stable: errors of the same place, or of a walker that sends them in order, keep their order.
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        return m_errorPositions[std::size_t(a)] < m_errorPositions[std::size_t(b)];
    });
    if (std::is_sorted(order.begin(), order.end()))
        return 0;
    QList<ScanError> sorted;
    std::vector<std::vector<quint32>> positions;
    for (const qsizetype index : order) {
        sorted.append(std::move(m_errors[index]));
        positions.push_back(std::move(m_errorPositions[std::size_t(index)]));
    }
    m_errors = std::move(sorted);
    m_errorPositions = std::move(positions);
    return ErrorsChange;
}

void ScanCoordinator::adopt(FileNodePtr tree) {
    announce(assign(m_scanResult, std::move(tree), ResultChange) |
             assign(m_scanDuration, std::optional(m_pendingDuration), DurationChange) |
             assign(m_isScanning, false, ScanningChange));
}

void ScanCoordinator::setTreeFinisher(Finisher finisher) {
    m_finisher = std::move(finisher);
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
