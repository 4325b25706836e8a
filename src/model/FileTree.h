#pragma once

#include "ChunkArena.h"
#include "ExportOrigin.h"
#include "FileNode.h"
#include "HardLinkSettlement.h"
#include "HardLinkShards.h"

#include <QByteArray>
#include <QUuid>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

namespace orvane {

class FileTreeNotifier;

// Owns every node of one scanned tree: nodes and their names in aligned chunks that the walker's
// threads fill through TreeWriters, child lists beside them. The tree lives as long as any FileNodePtr
// into it, and is freed in one go, without recursion, however deep it is.
class FileTree final : public std::enable_shared_from_this<FileTree> {
public:
    // An empty tree for a walk of `rootPath`, to be written by TreeWriters and then completed.
    static std::shared_ptr<FileTree> create(QByteArray rootPath);

    FileTree(const FileTree&) = delete;
    FileTree& operator=(const FileTree&) = delete;
    ~FileTree();

    // Makes `root` the tree's root once every writer is done, counts the nodes and, with the walker's
    // `notes` (whose records are places), keeps the size of every group of hard links to the same data
    // at one link only, the one whose path sorts first in byte order: the others' sizes leave their
    // folders, and child lists they change are sorted again. Runs on several threads.
    FileNodePtr complete(FileNode* root, HardLinkShards notes = {});

    FileNode* root() const { return m_root; }
    qsizetype nodeCount() const { return m_nodeCount; }
    // Folders among the nodes; the rest are files (the consolidated nodes among them).
    qsizetype directoryCount() const { return m_directoryCount; }
    // The files the tree stands for: its non-directory nodes, a consolidated one counting its files,
    // and the files no node stands for.
    qint64 fileCount() const { return m_fileCount; }
    // Folders the walk could not read.
    qsizetype restrictedCount() const { return m_restrictedCount; }
    // The files of `folder` itself that no node stands for (TreeWriter::addNodelessFiles), once complete.
    qint64 nodelessFiles(const FileNode& folder) const;
    // Calls `visit(folder, count)` for every folder with files that no node stands for, complete or not.
    template <typename Visit> void forEachNodelessFiles(Visit visit) const {
        for (const NodelessFiles& files : m_nodelessFiles)
            visit(*nodeAt(files.folder), files.count);
    }

    // A node's place: a number unique within its tree, from the node's chunk and its slot there.
    static quint32 placeOf(const FileNode& node) { return ChunkArena::placeOf(node); }
    // The node at `place` (which must be one).
    FileNode* nodeAt(quint32 place) const { return m_chunks.nodeAt(place); }

    // The ranks of a folder's children in the order the walk met them (by child, as children() lists
    // them), kept for a folder with hard-linked files at or below it; empty for others.
    std::span<const quint32> walkRanks(const FileNode& folder) const;

    // Why a file's size is not its length, for the few files where that is so.
    struct SizeReason {
        std::optional<quint64> length; // the file occupies less than its length
        QByteArray countedAt;          // else: the path of the hard link that carries its size
    };
    std::optional<SizeReason> sizeReason(const FileNode& node) const;
    const QByteArray& rootPath() const { return m_rootPath; }
    // The device the walk stayed on, which holds every node's inode (FileNode::inode); 0 when unknown.
    quint64 device() const { return m_device; }
    void setDevice(quint64 device) { m_device = device; }

    // A node's identifier: the tree's own random one with the node's place in its last four bytes.
    QUuid idOf(const FileNode& node) const;
    // The node of this tree with identifier `id`, or nullptr.
    FileNode* nodeOf(const QUuid& id) const;

    // Whether the whole tree has its colours (set by whoever assigned them, before publishing it).
    bool areColoursAssigned() const { return m_areColoursAssigned; }
    void setColoursAssigned() { m_areColoursAssigned = true; }
    // Whether the tree's root is where a volume is mounted (told by whoever finished the tree).
    bool isVolumeRoot() const { return m_isVolumeRoot; }
    void setVolumeRoot(bool isVolumeRoot) { m_isVolumeRoot = isVolumeRoot; }

    // Where the tree was read from, for a tree read from an export file; nothing for a scan here.
    const std::optional<ExportOrigin>& exportOrigin() const { return m_exportOrigin; }
    // Set by the reader of the export, before the tree is published.
    void setExportOrigin(ExportOrigin origin) { m_exportOrigin = std::move(origin); }

    // Created on first use, on the calling thread (the main thread); changes made before anyone asked
    // for it have nobody to notify.
    FileTreeNotifier* notifier();

private:
    friend class FileNode;
    friend class HardLinkSettlement;
    friend class TreeWriter;

    explicit FileTree(QByteArray rootPath);
    // What a tree's last handle does: frees a big tree away from the thread that dropped the handle.
    static void dispose(FileTree* tree);
    // Visits every node of the tree that is in it (detached ones are not), chunk by chunk.
    template <typename Visit> void forEachNode(Visit visit) const {
        forEachNodeOf(0, m_chunks.chunkCount(), visit);
    }
    // Visits the nodes of chunks [first, last) as forEachNode does.
    template <typename Visit> void forEachNodeOf(std::size_t first, std::size_t last, Visit visit) const {
        m_chunks.forEachSlot(first, last, [&](FileNode* node) {
            if (!node->m_isDetached)
                visit(node);
        });
    }
    void notifyChanged(const FileNode* node);
    // Counts the nodes, the folders and the files they stand for, chunks in parallel.
    void countNodes();

    static constexpr quint32 NoNode = 0xffffffff;

    ChunkArena m_chunks{this};
    FileNode* m_root = nullptr;
    qsizetype m_nodeCount = 0;
    qsizetype m_directoryCount = 0;
    qint64 m_fileCount = 0;
    qsizetype m_restrictedCount = 0;
    // A folder's place and its files without a node, for the few folders with any; ordered by place
    // once complete.
    struct NodelessFiles {
        quint32 folder = 0;
        qint64 count = 0;
    };
    std::vector<NodelessFiles> m_nodelessFiles;
    std::mutex m_nodelessFilesMutex; // guards m_nodelessFiles while writers run
    HardLinkSettlement m_settlement{*this};
    QByteArray m_rootPath;
    quint64 m_device = 0;
    QUuid m_id = QUuid::createUuid();
    std::unique_ptr<FileTreeNotifier> m_notifier;
    // Every child list is largest first (as the walker writes them), so sorting the whole tree has
    // nothing to do; writers clear it for a list that is not.
    std::atomic<bool> m_isSortedBySize = true;
    bool m_areColoursAssigned = false;
    bool m_isVolumeRoot = false;
    std::optional<ExportOrigin> m_exportOrigin;
};

} // namespace orvane
