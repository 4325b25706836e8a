#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace orvane {

// Where a tree read from an export file came from. Its files are on the machine the export was made
// on, not on this one: nothing may act on them here.
struct ExportOrigin {
    QByteArray filePath;             // the export file, raw bytes
    QString program;                 // the program that wrote it with its version, as its header names them
    std::optional<qint64> timestamp; // when it was written, in seconds since 1970
};

} // namespace orvane
