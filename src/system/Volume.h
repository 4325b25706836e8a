#pragma once

#include <QByteArray>
#include <QUuid>

namespace orvane {

// One mounted volume the user can scan, as the start screen shows it. A plain value: `id` is drawn
// fresh for every record of every detection, so two detections never share identifiers.
struct Volume {
    QUuid id;
    // The file-system label, else the last component of the mount point ("/" for the root); raw bytes.
    QByteArray name;
    // Where the volume is mounted, raw bytes ("/" for the root).
    QByteArray mountPoint;
    // Never 0 in a detected volume.
    quint64 totalBytes = 0;
    // The space available to the user; 0 when the system reports none.
    quint64 freeBytes = 0;
    // What the files take, as df counts it: all blocks less the free ones (blocks reserved for root
    // count as neither used nor free to the user).
    quint64 usedBytes = 0;
    bool isRemovable = false;
    bool isInternal = true;
    bool operator==(const Volume&) const = default;
};

} // namespace orvane
