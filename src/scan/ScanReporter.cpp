/*
 * Turns what a walk meets into the events and message texts of its stream. Progress and errors
 * reported during the walk pass through one mutex, which keeps sends from overlapping and lets
 * silence() shut both off. The closing event takes another way: conclude() runs the walk, sends
 * the event it returns and finishes the stream.
 */
#include "ScanReporter.h"

#include "DirectoryListing.h"
#include "ScanContinuation.h"

#include <new>
#include <optional>

namespace orvane {

ScanReporter::ScanReporter(ScanContinuation& continuation)
    : m_start(std::chrono::steady_clock::now()), m_continuation(continuation) {}

// Rounds `after` down to a multiple of the interval and returns it only if it lies beyond
// `before`, else 0. With an interval of 1000, 950 to 2100 gives 2000, skipping 1000, while 2000 to
// 2500 gives 0.
qint64 ScanReporter::progressMark(qint64 before, qint64 after) {
    const qint64 mark = after / ProgressInterval * ProgressInterval;
    return mark > before ? mark : 0;
}

QString ScanReporter::openFailureText(int error) {
    return QStringLiteral("Failed to open directory: ") + DirectoryListing::systemErrorText(error);
}

QString ScanReporter::permissionDeniedText() {
    return QStringLiteral("Permission denied");
}

QString ScanReporter::unexpectedEndText(double seconds) {
    return QStringLiteral("Scan ended unexpectedly after ") + QString::number(seconds, 'f', 2) + u's';
}

QString ScanReporter::outOfMemoryText() {
    return QStringLiteral("The scan ran out of memory");
}

QString ScanReporter::threadFailureText(const std::system_error& failure) {
    return QStringLiteral("The scan could not start a thread: ") +
           DirectoryListing::systemErrorText(failure.code().value());
}

double ScanReporter::elapsed() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
}

void ScanReporter::progress(qint64 count, QByteArray path) {
    const std::lock_guard lock(m_mutex);
    // Threads may get here out of order: once 3000 is sent, a late 2000 is dropped, so the
    // reported count never falls.
    if (m_silenced || count <= m_lastProgress)
        return;
    m_lastProgress = count;
    m_continuation.send({ScanEvent::Progress{count, std::move(path)}});
}

void ScanReporter::error(QByteArray path, QString message, std::vector<quint32> walkPosition) {
    const std::lock_guard lock(m_mutex);
    if (!m_silenced)
        m_continuation.send({ScanEvent::Error{std::move(path), std::move(message), std::move(walkPosition)}});
}

void ScanReporter::silence() {
    // Taking the lock waits out a send in progress, so no progress or error follows once this
    // returns.
    const std::lock_guard lock(m_mutex);
    m_silenced = true;
}

ScanEvent ScanReporter::openFailure(QByteArray rootPath, int error) {
    return {ScanEvent::Error{std::move(rootPath), openFailureText(error)}};
}

ScanEvent ScanReporter::outOfMemory(QByteArray rootPath) {
    return {ScanEvent::Error{std::move(rootPath), outOfMemoryText()}};
}

ScanEvent ScanReporter::unexpectedEnd(QByteArray rootPath) const {
    return {ScanEvent::Error{std::move(rootPath), unexpectedEndText(elapsed())}};
}

void ScanReporter::conclude(const QByteArray& rootPath, ScanContinuation& continuation,
                            const std::function<ScanEvent()>& walk) {
    std::optional<ScanEvent> last;
    try {
        last = walk();
    } catch (const std::bad_alloc&) {
        // What the walk held is given back by now, enough to tell why it stopped.
        last = outOfMemory(rootPath);
    }
    // Sent without the mutex and regardless of silence(), so no other thread may still be
    // reporting by now.
    continuation.send(std::move(*last));
    continuation.finish();
}

} // namespace orvane
