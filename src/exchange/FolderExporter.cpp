#include "FolderExporter.h"

#include "ExportWriter.h"
#include "scan/DirectoryListing.h"
#include "scan/DirectoryWalk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace orvane {

namespace {

constexpr qint64 ProgressInterval = 200;

// One export's walk and writer.
class ExportPass final {
public:
    ExportPass(const QByteArray& folder, int fd, const FolderExporter::Observer& observer)
        : m_folder(folder), m_observer(observer), m_walk(folder), m_writer(fd),
          m_hasRealBlockCounts(DirectoryListing::hasRealBlockCounts(folder.constData())) {}

    FolderExporter::Result run();

private:
    void error(const QString& message) {
        if (m_observer.onError)
            m_observer.onError(m_walk.path(), message);
    }
    void countItem(bool isFile) {
        if (++m_result.itemCount % ProgressInterval == 0 && isFile && m_observer.onProgress)
            m_observer.onProgress(m_result.itemCount, m_walk.path());
    }
    void enter(const DirectoryWalk::Entry& entry);
    // Ends the innermost folder; true when it was the root.
    bool leave();
    ExportWriter::Info fileInfo(const DirectoryWalk::Entry& entry) const;

    const QByteArray& m_folder;
    const FolderExporter::Observer& m_observer;
    DirectoryWalk m_walk;
    ExportWriter m_writer;
    const bool m_hasRealBlockCounts;
    quint64 m_rootDevice = 0;
    // For each folder the walk is in: whether it is another file system's, written as one entry.
    std::vector<bool> m_open;
    FolderExporter::Result m_result;
};

FolderExporter::Result ExportPass::run() {
    using Kind = DirectoryWalk::Kind;
    if (const int error = m_walk.openError()) {
        m_result.error =
            QStringLiteral("Failed to open directory: ") + DirectoryListing::systemErrorText(error);
        return m_result;
    }
    m_writer.begin("orvane", ORVANE_VERSION, qint64(std::time(nullptr)));
    while (const DirectoryWalk::Entry* entry = m_walk.next()) {
        if (m_observer.isCancelled && m_observer.isCancelled()) {
            m_result.isCancelled = true;
            m_result.error = QStringLiteral("The export was cancelled");
            return m_result;
        }
        bool isRootDone = false;
        switch (entry->kind) {
        case Kind::DirectoryEntered:
            enter(*entry);
            break;
        case Kind::DirectoryUnreadable: {
            error(QStringLiteral("Permission denied"));
            ExportWriter::Info info;
            info.name = m_open.empty() ? QByteArrayView(m_folder) : entry->name;
            info.hasReadError = true;
            info.modified = entry->status.modified;
            m_writer.openFolder(info);
            m_writer.closeFolder();
            isRootDone = m_open.empty();
            if (!isRootDone)
                countItem(false);
            break;
        }
        case Kind::DirectoryFailed:
            // What was listed is written already; the folder ends there.
            error(DirectoryListing::systemErrorText(entry->error));
            isRootDone = leave();
            break;
        case Kind::DirectoryLeft:
            isRootDone = leave();
            break;
        case Kind::Error: {
            error(DirectoryListing::systemErrorText(entry->error));
            ExportWriter::Info info;
            info.name = entry->name;
            info.hasReadError = true;
            if (!m_open.empty())
                m_writer.addEntry(info);
            break;
        }
        case Kind::Symlink: {
            ExportWriter::Info info;
            info.name = entry->name;
            info.isNotRegular = true;
            if (!m_open.empty())
                m_writer.addEntry(info);
            countItem(false);
            break;
        }
        case Kind::File:
            if (!m_open.empty())
                m_writer.addEntry(fileInfo(*entry));
            countItem(true);
            break;
        }
        if (isRootDone) {
            m_result.isComplete = m_writer.end();
            if (!m_result.isComplete)
                m_result.error = QStringLiteral("The export could not be written: ") + m_writer.error();
            return m_result;
        }
        if (!m_writer.error().isEmpty()) {
            m_result.error = QStringLiteral("The export could not be written: ") + m_writer.error();
            return m_result;
        }
    }
    m_result.error = m_open.empty() ? QStringLiteral("Not a folder") : QStringLiteral("The walk ended early");
    return m_result;
}

void ExportPass::enter(const DirectoryWalk::Entry& entry) {
    ExportWriter::Info info;
    info.modified = entry.status.modified;
    if (m_open.empty()) {
        m_rootDevice = entry.status.device;
        info.name = m_folder;
        info.device = m_rootDevice;
    } else {
        info.name = entry.name;
    }
    // The walk enters another file system's mount point and leaves it at once.
    const bool isOtherFileSystem = entry.status.device != m_rootDevice;
    m_open.push_back(isOtherFileSystem);
    if (isOtherFileSystem) {
        info.isOtherFileSystem = true;
        m_writer.addEntry(info);
    } else {
        m_writer.openFolder(info);
    }
}

bool ExportPass::leave() {
    const bool isOtherFileSystem = m_open.back();
    m_open.pop_back();
    if (!isOtherFileSystem)
        m_writer.closeFolder();
    if (m_open.empty())
        return true;
    countItem(false);
    return false;
}

ExportWriter::Info ExportPass::fileInfo(const DirectoryWalk::Entry& entry) const {
    const DirectoryListing::Status& status = entry.status;
    ExportWriter::Info info;
    info.name = entry.name;
    info.apparentSize = status.size;
    // Where block counts are made up, what a file occupies is unknown: a scan counts its length.
    if (m_hasRealBlockCounts)
        info.diskSize = status.allocated;
    if (status.links > 1) {
        info.inode = status.inode;
        info.links = status.links;
    }
    info.modified = status.modified;
    return info;
}

QString systemError() {
    return DirectoryListing::systemErrorText(errno);
}

} // namespace

FolderExporter::Result FolderExporter::write(const QByteArray& folder, int fd, const Observer& observer) {
    return ExportPass(folder, fd, observer).run();
}

FolderExporter::Result FolderExporter::writeFile(const QByteArray& folder, const QByteArray& outputPath,
                                                 const Observer& observer) {
    if (outputPath == "-")
        return write(folder, STDOUT_FILENO, observer);
    // A new file beside the output: renaming it over the output replaces the output itself, a
    // symbolic link too, and never writes through one.
    QByteArray temporary = outputPath + ".XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        Result result;
        result.error = QStringLiteral("The export file could not be created: ") + systemError();
        return result;
    }
    fchmod(fd, 0644);
    Result result = write(folder, fd, observer);
    if (result.isComplete && ::close(fd) != 0) {
        result.isComplete = false;
        result.error = QStringLiteral("The export could not be written: ") + systemError();
    } else if (!result.isComplete) {
        ::close(fd);
    }
    if (result.isComplete && ::rename(temporary.constData(), outputPath.constData()) != 0) {
        result.isComplete = false;
        result.error = QStringLiteral("The export file could not be put in place: ") + systemError();
    }
    if (!result.isComplete)
        ::unlink(temporary.constData());
    return result;
}

} // namespace orvane
