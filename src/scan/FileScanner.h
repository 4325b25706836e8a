#pragma once

#include <QByteArray>

class QLocale;

namespace orvane {

class ScanContinuation;

// The reference walk: the sequential walker that the tests hold ParallelFileScanner (the one the
// application scans with) against, tree for tree and event for event. It walks one directory tree on
// one device and builds its size tree in one post-order pass, reporting progress, errors and the end
// as events. Stateless: one instance serves any number of scans, on any threads.
class FileScanner final {
public:
    // Walks `path` synchronously. `locale` writes the count in "N other files". Every way out sends
    // one last event and then finishes the stream, as the call's last act.
    void scan(const QByteArray& path, const QLocale& locale, ScanContinuation& continuation) const;
};

} // namespace orvane
