#pragma once

#include "ExportOrigin.h"
#include "FileNode.h"
#include "SizeNoteList.h"
#include "SizeNoteShards.h"

#include <QByteArray>
#include <QUuid>

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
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
    FileNodePtr complete(FileNode* root, SizeNoteShards notes = {});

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
    static quint32 placeOf(const FileNode& node);
    // The node at `place` (which must be one).
    FileNode* nodeAt(quint32 place) const { return FileNode::Children::nodeAt(m_chunkTable, place); }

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
    friend class TreeWriter;
    // The first slot of every chunk; the tree comes first (see FileNode::tree).
    struct ChunkHeader {
        FileTree* tree = nullptr;
        quint32 index = 0;
        quint32 usedSlots = 1; // the header's own slot and the nodes written after it
    };
    static_assert(sizeof(ChunkHeader) <= sizeof(FileNode));
    // A child list's place: its chunk's index, and where it starts there in units of a place.
    static constexpr int ListOffsetBits = 16;
    static_assert(FileNode::ChunkBytes / sizeof(quint32) <= (1u << ListOffsetBits));
    // Places have room for this many chunks: 16 GiB of them.
    static constexpr std::size_t MaxChunks = std::size_t(1) << (32 - ListOffsetBits);
    static_assert(32 - FileNode::Children::PlaceBits >= 32 - ListOffsetBits);

    explicit FileTree(QByteArray rootPath);
    // What a tree's last handle does: frees a big tree away from the thread that dropped the handle.
    static void dispose(FileTree* tree);
    // A fresh chunk; any thread.
    ChunkHeader* claimChunk();
    // A child list too long for a chunk's spare room, in a chunk-aligned block of its own that starts
    // with a header like a chunk's; any thread. Returns the list's place.
    quint32 claimLongChildList(std::size_t count);
    // The place of the child list at `list` in the chunk `chunk`, and back.
    static quint32 listPlace(const ChunkHeader* chunk, const quint32* list);
    quint32* childPlaces(quint32 listPlace) const;
    // Visits every node of the tree that is in it (detached ones are not), chunk by chunk.
    template <typename Visit> void forEachNode(Visit visit) const { forEachNodeOf(0, m_chunkCount, visit); }
    // Visits the nodes of chunks [first, last) as forEachNode does.
    template <typename Visit> void forEachNodeOf(std::size_t first, std::size_t last, Visit visit) const {
        for (std::size_t i = first; i < last; ++i) {
            FileNode* nodes = m_chunkTable[i];
            const quint32 used = reinterpret_cast<const ChunkHeader*>(nodes)->usedSlots;
            for (quint32 slot = 1; slot < used; ++slot) {
                if (!nodes[slot].m_isDetached)
                    visit(&nodes[slot]);
            }
        }
    }
    void notifyChanged(const FileNode* node);
    // Counts the nodes, the folders and the files they stand for, chunks in parallel.
    void countNodes();
    class FolderMarks;
    // Keeps the size of each group of hard links at one link and notes why sizes differ from lengths,
    // shard by shard in parallel, then sums the folders above changed sizes again.
    void settle(SizeNoteShards&& notes);
    // Settles the groups of one shard, gathered in `parts`: their links' sizes leave those links, and
    // the folders above them are marked in `changed`.
    struct SettledShard;
    void settleShard(std::vector<SizeNoteShards::Part>&& parts, SettledShard& settled, FolderMarks& changed);
    // Sizes the marked folders as the sums of their children again and sorts their child lists, from
    // the deepest up.
    void resum(const FolderMarks& changed);
    void resumFolder(FileNode* folder);
    // Sorts a settled folder's child list largest first again, equal sizes in walk order.
    void sortSettled(quint32* places, std::size_t count) const;

    // A hard link whose size is counted at another, by its place.
    struct Explained {
        quint32 node = 0;
        quint32 countedAt = 0; // the node carrying its size
        // When that node stands for the folded files: the carrying file's entry in its shard's names.
        quint32 foldedName = 0;
    };
    static constexpr quint32 NoNode = 0xffffffff;

    // Mapped regions, carved into chunks; guarded by m_chunkMutex while writers run.
    struct Region {
        char* base = nullptr;
        std::size_t bytes = 0;
        std::size_t used = 0;
    };
    ChunkHeader* addChunk(char* base);
    std::mutex m_chunkMutex;
    std::vector<Region> m_regions;
    // Every chunk by index, reserved for MaxChunks at once so that it never moves: writers read it
    // while others add to it. Entries are written under m_chunkMutex.
    FileNode** m_chunkTable = nullptr;
    std::size_t m_chunkCount = 0;
    std::size_t m_mappedBytes = 0;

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
    // What one shard's settlement explains: ordered by node, in blocks, not one array (it is never
    // copied whole to grow), with the names of the folded files among the links carrying sizes.
    struct SettledShard {
        std::deque<Explained> explained;
        FoldedNames foldedNames;
    };
    std::vector<SettledShard> m_settled; // by shard; empty without hard links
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
