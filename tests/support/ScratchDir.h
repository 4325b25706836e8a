#pragma once

#include <QByteArray>

namespace orvane::test {

// A temporary directory for fixtures that removes itself at the byte level: unlike QTemporaryDir it
// copes with names that are not UTF-8, unreadable folders and chains deeper than PATH_MAX.
class ScratchDir final {
public:
    // Where the directory lies: the system's temporary folder (often a tmpfs), or a disk-backed file
    // system, the build tree or else /var/tmp (invalid when neither can be written).
    enum class Place { Temporary, Disk };

    explicit ScratchDir(Place place = Place::Temporary);
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    bool isValid() const { return !m_path.isEmpty(); }
    const QByteArray& path() const { return m_path; }
    // path() + "/" + relative
    QByteArray filePath(const QByteArray& relative) const;

    // Creates the folders and a file of `size` bytes (sparse) at `relative`; false on any failure.
    bool makeFile(const QByteArray& relative, qint64 size = 0) const;
    bool makeDir(const QByteArray& relative) const;

    // Removes everything below and including `path` without following links or changing the
    // working directory; works on trees deeper than PATH_MAX. Returns false if anything stayed.
    static bool removeTree(const QByteArray& path);

private:
    QByteArray m_path;
};

} // namespace orvane::test
