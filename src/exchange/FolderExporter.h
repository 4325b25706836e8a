#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace orvane {

// Walks a folder with the walk a scan uses (one device, links not followed, listing order) and writes
// its ncdu export as it goes, entry by entry: every file keeps its entry (nothing is folded) and
// nothing of the tree is held, so memory stays the same however large the folder is. Mount points of
// other file systems are written as excluded, unreadable folders with their read error.
class FolderExporter final {
public:
    struct Observer {
        // Asked before every entry; true stops the export.
        std::function<bool()> isCancelled;
        // Once every ScanReporter::ProgressInterval items: the count so far and the path of the file
        // that completed it.
        std::function<void(qint64 itemCount, const QByteArray& path)> onProgress;
        // A problem with one entry; the export goes on.
        std::function<void(const QByteArray& path, const QString& message)> onError;
    };

    struct Result {
        bool isComplete = false;
        bool isCancelled = false;
        QString error; // why it is not complete
        qint64 itemCount = 0;
    };

    // Writes the export of `folder` to `fd`, which stays open. `folder` is written as the export's
    // root path as given.
    static Result write(const QByteArray& folder, int fd, const Observer& observer = {});
    // Writes it to the file at `outputPath` ("-" for standard output): into a new file beside it,
    // which replaces `outputPath` only once the export is complete, so a failed export leaves an
    // existing file as it was. A named pipe or a character device there is written into as it is;
    // a pipe nothing reads from and a block device are refused.
    static Result writeFile(const QByteArray& folder, const QByteArray& outputPath,
                            const Observer& observer = {});
};

} // namespace orvane
