#pragma once

#include <QByteArray>

class QLocale;

namespace orvane {

class ExportInput;
class ScanContinuation;

// Reads an ncdu JSON export (format major version 1, as ncdu and gdu write it; plain, gzip or zstd)
// in one streaming pass and writes the tree it describes as a walk of that folder would: the same size
// rules, hard links settled the same way, the same folding of a folder's files. Reports like a walker:
// progress every 200 items, problems as errors, and at the end the tree, a cancellation, or the reason
// the file could not be read. Stateless, like the walkers.
class ExportReader final {
public:
    // Reads the export at `filePath`, with the signature of a walk. Every way out sends one last event
    // and then finishes the stream.
    void read(const QByteArray& filePath, const QLocale& locale, ScanContinuation& continuation) const;
    // Reads from `input`, which came from `filePath` (named in errors and kept with the tree).
    void read(ExportInput& input, const QByteArray& filePath, const QLocale& locale,
              ScanContinuation& continuation) const;

    // Folders nested deeper than this, and values nested deeper than SkippedDepth inside fields that
    // are read over, make the file unreadable: each level holds memory until the level ends.
    static constexpr int MaxDepth = 100'000;
    static constexpr int MaxSkippedDepth = 64;
    // The longest single token (a name, a run of blanks between two values).
    static constexpr qint64 MaxTokenBytes = qint64(1) << 20;
};

} // namespace orvane
