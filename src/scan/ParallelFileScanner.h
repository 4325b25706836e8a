#pragma once

#include <QByteArray>

class QLocale;

namespace orvane {

class ScanContinuation;

// The walk of FileScanner spread over several threads, for the same tree in less time. Workers take
// directories from one shared queue and each lists a whole directory on its own, on the same
// primitives (descriptors opened relative to their parent, raw names, no working directory), so a
// directory's entries keep their listing order and its records come out exactly as FileScanner makes
// them. A directory's record is finished by whichever worker finishes its last subdirectory. Progress
// counts the items of all workers, one event per 200 as a regular file completes the count; error
// events carry FileScanner's paths and texts but may come in another order. Every worker asks for
// cancellation before each entry. Holds only its worker count: one instance serves any number of
// scans, on any threads.
class ParallelFileScanner final {
public:
    // `threads` workers (at least one), the calling thread being one of them.
    explicit ParallelFileScanner(int threads = defaultThreadCount());

    // Walks `path` synchronously, as FileScanner::scan does. The continuation is asked for
    // cancellation by several workers at once; its send() and finish() are never called concurrently.
    void scan(const QByteArray& path, const QLocale& locale, ScanContinuation& continuation) const;

    int threadCount() const { return m_threads; }
    // Twice the processor count, at least 8: with a cold cache the disk serves more requests in flight
    // faster, while with a warm one the workers beyond the processor count cost next to nothing.
    static int defaultThreadCount();

private:
    int m_threads;
};

} // namespace orvane
