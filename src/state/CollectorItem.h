#pragma once

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <optional>

namespace orvane {

// One entry collected for deletion: a copy of what the node showed when it was collected, so it
// stays valid after the tree is replaced by a rescan. The path (raw bytes) is what deletion uses.
struct CollectorItem {
    QUuid id;
    QByteArray name;
    QByteArray path;
    quint64 size = 0;
    bool isDirectory = false;
    // Taken from a node that stands for many small files: its path names no single file (a real file
    // may even bear that name), so it is never moved to the trash.
    bool isConsolidated = false;
    // Why the last attempt to move it to the trash failed, in the system's words; absent until one has.
    std::optional<QString> trashError = std::nullopt;
    bool operator==(const CollectorItem&) const = default;
};

} // namespace orvane
