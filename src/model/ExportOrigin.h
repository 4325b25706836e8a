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

    // Why what acts on files is off for such a tree, in one line.
    static QString readOnlyReason() {
        return QStringLiteral("Opened from an export: its files are on another machine and cannot be "
                              "collected, trashed or shown in the file manager here");
    }
};

} // namespace orvane
