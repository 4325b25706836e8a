#pragma once

#include <QByteArray>

class QLocale;

namespace orvane {

class ScanContinuation;

// Walks one directory tree on one device and builds its size tree in a single post-order pass: a
// directory's record is made when the walk leaves it, from the records its entries left behind, with
// its children largest first. A directory keeps records for its first 50 non-directory entries in
// listing order; every later regular file is folded into one "N other files" record (links always
// keep theirs). Reports progress every 200 counted items, each problem as an error, and ends with the
// tree, a cancellation or a terminal error. Holds no state: one instance serves any number of scans,
// on any threads.
class FileScanner final {
public:
    // Walks `path` synchronously. `locale` writes the count in "N other files". Every way out sends
    // one last event and then finishes the stream, as the call's last act.
    void scan(const QByteArray& path, const QLocale& locale, ScanContinuation& continuation) const;
};

} // namespace orvane
