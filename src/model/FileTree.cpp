/*
 * Runs a tree's life from an empty store to its disposal. A tree is created empty, filled by
 * writers, then completed once, which fixes the root, orders the side list of files without nodes,
 * counts the nodes in parallel and settles hard links. The lookups after that turn a node into its
 * place, and the place into a binary search key, a list position or the tail of an identifier.
 * Detached nodes keep their slots, so the counts and the identifier lookup each leave them out.
 */
#include "FileTree.h"

#include "FileTreeNotifier.h"
#include "ParallelTasks.h"
#include "TreeDisposer.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <optional>
#include <utility>

namespace orvane {

namespace {

// Trees whose storage takes less are freed where their last handle goes: unmapping them takes less
// than handing them over.
constexpr std::size_t DisposeAsideThreshold = 16 * 1024 * 1024;

} // namespace

FileTree::FileTree(QByteArray rootPath) : m_rootPath(std::move(rootPath)) {}

FileTree::~FileTree() = default;

std::shared_ptr<FileTree> FileTree::create(QByteArray rootPath) {
    // The constructor is private and the deleter is our own, so std::make_shared cannot be used
    // here.
    return std::shared_ptr<FileTree>(new FileTree(std::move(rootPath)), &FileTree::dispose);
}

void FileTree::dispose(FileTree* tree) {
    if (tree->m_chunks.mappedBytes() < DisposeAsideThreshold) {
        delete tree;
        return;
    }
    // The notifier belongs to the thread that made it (the main thread), the rest goes anywhere.
    if (FileTreeNotifier* notifier = tree->m_notifier.release()) {
        // A QObject must be deleted on its own thread, so the notifier is released from the tree
        // first; the tree's destructor then finds nothing left to delete, whichever thread it runs
        // on.
        if (notifier->thread() == QThread::currentThread())
            delete notifier;
        else
            notifier->deleteLater();
    }
    TreeDisposer::dispose([tree] { delete tree; });
}

FileNodePtr FileTree::complete(FileNode* root, HardLinkShards notes) {
    // Settling climbs from a node to the root and sums again from root() down, so both root fields
    // are set before it.
    m_root = root;
    root->m_parent = NoNode;
    std::erase_if(m_nodelessFiles,
                  [&](const NodelessFiles& files) { return nodeAt(files.folder)->m_isDetached; });
    std::sort(m_nodelessFiles.begin(), m_nodelessFiles.end(),
              [](const NodelessFiles& a, const NodelessFiles& b) { return a.folder < b.folder; });
    countNodes();
    if (!notes.isEmpty())
        m_settlement.settle(std::move(notes));
    // The handle points at the node but shares the tree's ownership count.
    return FileNodePtr(shared_from_this(), root);
}

qint64 FileTree::nodelessFiles(const FileNode& folder) const {
    if (m_nodelessFiles.empty())
        return 0;
    const quint32 place = placeOf(folder);
    const auto found =
        std::lower_bound(m_nodelessFiles.begin(), m_nodelessFiles.end(), place,
                         [](const NodelessFiles& files, quint32 at) { return files.folder < at; });
    // The search stops at the first entry not below `place`, which for a folder without an entry
    // is another folder's, hence the comparison.
    return found != m_nodelessFiles.end() && found->folder == place ? found->count : 0;
}

void FileTree::countNodes() {
    constexpr std::size_t ChunksPerTask = 16;
    std::atomic<qsizetype> nodes = 0;
    std::atomic<qsizetype> directories = 0;
    std::atomic<qsizetype> restricted = 0;
    std::atomic<qint64> files = 0;
    // Rounded up so that a partial last batch gets a task: 33 chunks make 3 tasks, the last
    // visiting chunk 32 alone.
    ParallelTasks::run((m_chunks.chunkCount() + ChunksPerTask - 1) / ChunksPerTask, [&](std::size_t task) {
        qsizetype ownNodes = 0;
        qsizetype ownDirectories = 0;
        qsizetype ownRestricted = 0;
        qint64 ownFiles = 0;
        const std::size_t first = task * ChunksPerTask;
        forEachNodeOf(first, std::min(first + ChunksPerTask, m_chunks.chunkCount()),
                      [&](const FileNode* node) {
                          ++ownNodes;
                          ownDirectories += node->m_isDirectory ? 1 : 0;
                          ownRestricted += node->m_isRestricted ? 1 : 0;
                          ownFiles += node->filesStoodFor();
                      });
        // Each task adds its totals once, so threads don't contend for every node; only the sums
        // matter, so relaxed order is enough.
        nodes.fetch_add(ownNodes, std::memory_order_relaxed);
        directories.fetch_add(ownDirectories, std::memory_order_relaxed);
        restricted.fetch_add(ownRestricted, std::memory_order_relaxed);
        files.fetch_add(ownFiles, std::memory_order_relaxed);
    });
    m_nodeCount = nodes;
    m_directoryCount = directories;
    m_restrictedCount = restricted;
    m_fileCount = files;
}

std::span<const quint32> FileTree::walkRanks(const FileNode& folder) const {
    if (!folder.isDirectory() || !folder.hasWalkRanks())
        return {};
    const FileNode::ChildList list = folder.childList();
    // Ranks are stored right after the places: with 3 children, places fill slots 0 to 2 and ranks
    // 3 to 5.
    return {m_chunks.childPlaces(list.place) + list.count, list.count};
}

std::optional<FileTree::SizeReason> FileTree::sizeReason(const FileNode& node) const {
    // A hard link whose size is counted elsewhere says so, whether or not its data is sparse.
    if (std::optional<QByteArray> countedAt = m_settlement.countedAt(node))
        return SizeReason{std::nullopt, std::move(*countedAt)};
    if (node.isPlainFile() && node.lengthBeyondSize() != 0)
        return SizeReason{node.lengthBeyondSize(), {}};
    return std::nullopt;
}

QUuid FileTree::idOf(const FileNode& node) const {
    const quint32 place = placeOf(node);
    QUuid id = m_id;
    // Highest byte first, as nodeOf() reads it back: place 0x00012345 becomes 00 01 23 45.
    id.data4[4] = uchar(place >> 24);
    id.data4[5] = uchar(place >> 16);
    id.data4[6] = uchar(place >> 8);
    id.data4[7] = uchar(place);
    return id;
}

FileNode* FileTree::nodeOf(const QUuid& id) const {
    const bool isThisTree = id.data1 == m_id.data1 && id.data2 == m_id.data2 && id.data3 == m_id.data3 &&
                            std::equal(id.data4, id.data4 + 4, m_id.data4);
    if (!isThisTree)
        return nullptr;
    const quint32 place = quint32(id.data4[4]) << 24 | quint32(id.data4[5]) << 16 |
                          quint32(id.data4[6]) << 8 | quint32(id.data4[7]);
    // An identifier may carry any number in its last bytes, so the slot is checked before the node
    // there is read.
    if (!m_chunks.isWrittenSlot(place))
        return nullptr;
    FileNode* node = nodeAt(place);
    return node->m_isDetached ? nullptr : node;
}

FileTreeNotifier* FileTree::notifier() {
    if (!m_notifier)
        m_notifier = std::make_unique<FileTreeNotifier>();
    return m_notifier.get();
}

void FileTree::notifyChanged(const FileNode* node) {
    // Without a notifier nobody has connected, so none is created here.
    if (m_notifier)
        Q_EMIT m_notifier->nodeChanged(node);
}

} // namespace orvane
