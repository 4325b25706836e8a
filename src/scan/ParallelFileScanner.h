#pragma once

#include <QByteArray>

class QLocale;

namespace orvane {

class ScanContinuation;

// The walk of FileScanner spread over several threads: the same tree, the same events (errors possibly
// in another order), in less time. Workers take whole directories, each from a deque of its own and
// from another's when that runs dry (WorkDeques); whoever finishes a directory's last subdirectory
// finishes the directory. Workers beyond the first start only when directories wait for them: a chain
// or a narrow tree is walked by as many as it keeps busy.
class ParallelFileScanner final {
public:
    // Up to `threads` workers (at least one), the calling thread being one of them.
    explicit ParallelFileScanner(int threads = defaultThreadCount());

    // Walks `path` synchronously, as FileScanner::scan does. The continuation is asked for
    // cancellation by several workers at once; its send() and finish() are never called concurrently.
    void scan(const QByteArray& path, const QLocale& locale, ScanContinuation& continuation) const;

    int threadCount() const { return m_threads; }
    // Twice the processors this process may use: with a cold cache the disk serves more requests in
    // flight faster, while with a warm one the workers beyond the processor count cost next to nothing.
    static int defaultThreadCount();

private:
    int m_threads;
};

} // namespace orvane
