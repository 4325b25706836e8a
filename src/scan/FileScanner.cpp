#include "FileScanner.h"

#include "DirectoryContents.h"
#include "DirectoryListing.h"
#include "DirectoryWalk.h"
#include "ScanContinuation.h"
#include "ScanEvent.h"
#include "ScanReporter.h"
#include "model/FileTree.h"
#include "model/HardLinkShards.h"
#include "model/TreeWriter.h"

#include <QLocale>

#include <optional>
#include <vector>

namespace orvane {

namespace {

// One call of FileScanner::scan: the walk, the tree it writes and what the directories it is in have
// gathered, innermost last.
class ScanPass final {
public:
    ScanPass(const QByteArray& rootPath, const QLocale& locale, ScanContinuation& continuation)
        : m_reporter(continuation), m_rootPath(rootPath), m_locale(locale), m_continuation(continuation),
          m_walk(rootPath), m_sizeCounting(DirectoryListing::sizeCountingOf(rootPath.constData())),
          m_tree(FileTree::create(rootPath)), m_writer(*m_tree) {}

    // Walks until one of the ends and returns its event; everything else is sent on the way.
    ScanEvent run();

private:
    void addFile(const DirectoryWalk::Entry& entry);
    void addSymlink(const DirectoryWalk::Entry& entry);
    // Writes the node of the directory the walk is leaving; the event when it is the root.
    std::optional<ScanEvent> finishDirectory(const DirectoryWalk::Entry& entry, DirectoryContents directory,
                                             bool isRestricted);

    ScanReporter m_reporter;
    const QByteArray& m_rootPath;
    const QLocale& m_locale;
    ScanContinuation& m_continuation;
    DirectoryWalk m_walk;
    // The walk stays on the root's file system, so one answer holds for every file.
    const DirectoryListing::SizeCounting m_sizeCounting;
    const std::shared_ptr<FileTree> m_tree;
    TreeWriter m_writer;
    HardLinkShards m_notes;
    std::vector<DirectoryContents> m_open;
    // Regular files, links and finished directories other than the root.
    qint64 m_itemCount = 0;
};

ScanEvent ScanPass::run() {
    using Kind = DirectoryWalk::Kind;
    if (const int error = m_walk.openError())
        return ScanReporter::openFailure(m_rootPath, error);
    while (const DirectoryWalk::Entry* entry = m_walk.next()) {
        if (m_continuation.isCancelled())
            return {ScanEvent::Cancelled{}};
        switch (entry->kind) {
        case Kind::DirectoryEntered:
            if (m_open.empty())
                m_tree->setDevice(entry->status.device);
            m_open.emplace_back();
            break;
        case Kind::DirectoryUnreadable:
            m_reporter.error(m_walk.path(), ScanReporter::permissionDeniedText());
            if (std::optional<ScanEvent> end = finishDirectory(*entry, {}, true))
                return std::move(*end);
            break;
        case Kind::DirectoryLeft: {
            DirectoryContents directory = std::move(m_open.back());
            m_open.pop_back();
            if (std::optional<ScanEvent> end = finishDirectory(*entry, std::move(directory), false))
                return std::move(*end);
            break;
        }
        case Kind::DirectoryFailed:
            // Dropped together with everything collected for it.
            std::move(m_open.back()).discard();
            m_open.pop_back();
            [[fallthrough]];
        case Kind::Error:
            m_reporter.error(m_walk.path(), DirectoryListing::systemErrorText(entry->error));
            break;
        case Kind::Symlink:
            addSymlink(*entry);
            break;
        case Kind::File:
            addFile(*entry);
            break;
        }
    }
    return m_reporter.unexpectedEnd(m_rootPath);
}

void ScanPass::addFile(const DirectoryWalk::Entry& entry) {
    // A root that is itself a file is counted, but its record belongs to no tree.
    if (!m_open.empty())
        m_open.back().addFile(
            entry.name, entry.status.size, DirectoryListing::countedSize(entry.status, m_sizeCounting),
            entry.status.modified, DirectoryListing::linkedInode(entry.status), entry.status.inode);
    if (ScanReporter::isProgressMark(++m_itemCount))
        m_reporter.progress(m_itemCount, m_walk.path());
}

void ScanPass::addSymlink(const DirectoryWalk::Entry& entry) {
    if (!m_open.empty())
        m_open.back().addSymlink(entry.name, entry.status.inode);
    ++m_itemCount;
}

std::optional<ScanEvent> ScanPass::finishDirectory(const DirectoryWalk::Entry& entry,
                                                   DirectoryContents directory, bool isRestricted) {
    FileNode* node = std::move(directory).finish(m_writer, entry.name, isRestricted, entry.status.modified,
                                                 m_locale, &m_notes, entry.status.inode);
    if (m_open.empty()) {
        return ScanEvent{ScanEvent::Completed{FileNodePtr(m_tree, node), m_rootPath, m_reporter.elapsed(),
                                              m_itemCount, std::move(m_notes)}};
    }
    m_open.back().addDirectory(node);
    ++m_itemCount;
    return std::nullopt;
}

} // namespace

void FileScanner::scan(const QByteArray& path, const QLocale& locale, ScanContinuation& continuation) const {
    // The pass, with its descriptors and unfinished directories, is gone before the last event leaves.
    ScanReporter::conclude(path, continuation, [&] { return ScanPass(path, locale, continuation).run(); });
}

} // namespace orvane
