#pragma once

#include "model/FileNodePtr.h"
#include "model/HardLinkShards.h"

#include <QByteArray>
#include <QString>

#include <variant>
#include <vector>

namespace orvane {

// What the walker reports about one scan, in the order it happens. A plain value: events are built on
// the walker's thread and applied on the main thread.
struct ScanEvent {
    // `scannedCount` items are counted; `currentPath` is the regular file that completed the count.
    struct Progress {
        qint64 scannedCount = 0;
        QByteArray currentPath;
    };
    // The whole tree below `rootPath`, children already largest first, written but not completed
    // (FileTree::complete). `duration` is the walker's own measure, from its start to the end of the
    // walk, in seconds; `itemCount` is its final count. `notes` tell which files completing the tree
    // still has to settle (hard links) or explain (sparse files).
    struct Completed {
        FileNodePtr root;
        QByteArray rootPath;
        double duration = 0;
        qint64 itemCount = 0;
        HardLinkShards notes;
    };
    // One problem met on the way; the walk goes on unless it is the last event.
    struct Error {
        QByteArray path;
        QString message;
        // Where the walk met it, for a walker whose errors arrive out of walk order: the listing
        // places of the folders from the root down. Errors in order of these keys are in walk order
        // (a folder before what lies below it); empty when they arrive in that order anyway.
        std::vector<quint32> walkPosition = {};
    };
    // The walker stopped because the scan was cancelled.
    struct Cancelled {};

    std::variant<Progress, Completed, Error, Cancelled> value;
};

} // namespace orvane
