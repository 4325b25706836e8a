#pragma once

#include "ScanEvent.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>
#include <mutex>
#include <system_error>
#include <vector>

namespace orvane {

class ScanContinuation;

// What a walk tells its scan on the way, in the words the window shows: progress once every
// ProgressInterval counted items, its errors, and nothing at all once the walk is stopped, whatever
// its threads still meet on their way out. Any number of one walk's threads may report at once.
class ScanReporter final {
public:
    static constexpr qint64 ProgressInterval = 200;

    explicit ScanReporter(ScanContinuation& continuation);
    ScanReporter(const ScanReporter&) = delete;
    ScanReporter& operator=(const ScanReporter&) = delete;

    // The multiple of ProgressInterval that a count passed on its way from `before` to `after` (the
    // highest, should it pass several), or 0 when it passed none.
    static qint64 progressMark(qint64 before, qint64 after);
    // Whether a count that grows one at a time is reported at `count`.
    static bool isProgressMark(qint64 count) { return count > 0 && count % ProgressInterval == 0; }

    // The texts of what keeps a scan from going on.
    static QString openFailureText(int error);
    static QString permissionDeniedText();
    static QString unexpectedEndText(double seconds);
    static QString outOfMemoryText();
    static QString threadFailureText(const std::system_error& failure);

    // Seconds since the reporter was made, with the walk.
    double elapsed() const;
    // `count` items are counted, `path` the one that completed the count. A count below one reported
    // already goes nowhere: threads that count at once may report out of turn.
    void progress(qint64 count, QByteArray path);
    void error(QByteArray path, QString message, std::vector<quint32> walkPosition = {});
    // From now on nothing is reported.
    void silence();

    // The last events of a walk that ends without a tree.
    static ScanEvent openFailure(QByteArray rootPath, int error);
    static ScanEvent outOfMemory(QByteArray rootPath);
    ScanEvent unexpectedEnd(QByteArray rootPath) const;

    // A walk's end: runs `walk` to its last event, sends that (or the out-of-memory error when the walk
    // ran out of memory) and finishes the stream. Whatever `walk` holds is gone before the event leaves.
    static void conclude(const QByteArray& rootPath, ScanContinuation& continuation,
                         const std::function<ScanEvent()>& walk);

private:
    const std::chrono::steady_clock::time_point m_start;
    ScanContinuation& m_continuation;
    std::mutex m_mutex;
    bool m_silenced = false;   // guarded by m_mutex
    qint64 m_lastProgress = 0; // guarded by m_mutex
};

} // namespace orvane
