#pragma once

#include <QtGlobal>

namespace orvane {

// Which object of the file system a name led to: its device and inode, as the scan saw them.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

} // namespace orvane
