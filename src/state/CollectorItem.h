#pragma once

#include "system/FileIdentity.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <optional>

namespace orvane {

// One entry collected for deletion: a copy of what the node showed when it was collected, so it
// stays valid after the tree is replaced by a rescan. Deletion reaches it by its path (raw bytes) from
// the scan's root without following links, and moves it only while it is the object the scan saw.
struct CollectorItem {
    QUuid id;
    QByteArray name;
    QByteArray path;
    quint64 size = 0;
    bool isDirectory = false;
    // Taken from a node that stands for many small files: its path names no single file (a real file
    // may even bear that name), so it is never moved to the trash.
    bool isConsolidated = false;
    // The root of the scan it was collected from, and the object the scan saw at its path.
    QByteArray anchor;
    FileIdentity identity;
    // Why the last attempt to move it to the trash failed, in the system's words; absent until one has.
    std::optional<QString> trashError = std::nullopt;
    bool operator==(const CollectorItem&) const = default;
};

} // namespace orvane
