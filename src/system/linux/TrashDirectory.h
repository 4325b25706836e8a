#pragma once

#include <QByteArray>
#include <QString>

namespace orvane {

// The folder of the freedesktop.org trash that takes an object, chosen as GIO chooses it: the home
// trash for an object on the home folder's device, else the volume's ".Trash/<uid>" or ".Trash-<uid>"
// at its top folder (never on a system-internal mount); made when missing. Keeps its "files" and
// "info" folders open, reached without following links from the trash folder down.
class TrashDirectory final {
public:
    // For the object at `path` (absolute) on the device `device`.
    TrashDirectory(const QByteArray& path, quint64 device);
    ~TrashDirectory();
    TrashDirectory(const TrashDirectory&) = delete;
    TrashDirectory& operator=(const TrashDirectory&) = delete;

    // Empty when the trash folder is open.
    const QString& error() const { return m_error; }
    int filesFd() const { return m_filesFd; }
    // The record of the object at the path given: its original place (absolute in the home trash,
    // relative to the top folder on a volume) and the time of deletion.
    QByteArray recordFor(const QByteArray& path) const;
    // Finds a name for an object called `name` that neither "files" nor "info" holds yet and writes
    // `record` as its .trashinfo, to the disk; the name, or empty with the reason in `error`.
    QByteArray addRecord(const QByteArray& name, const QByteArray& record, QString& error) const;
    // Whether the .trashinfo of `trashName` holds exactly `record`.
    bool holdsRecord(const QByteArray& trashName, const QByteArray& record) const;
    void removeRecord(const QByteArray& trashName) const;

private:
    void openHomeTrash();
    void openVolumeTrash(const QByteArray& path, quint64 device);
    // Opens "files" and "info" below the open trash folder `trashFd`, making them when missing.
    void openContents(int trashFd);

    // The top folder of the volume in the volume's trash, whose path the records are relative to.
    QByteArray m_topFolder;
    int m_filesFd = -1;
    int m_infoFd = -1;
    QString m_error;
};

} // namespace orvane
