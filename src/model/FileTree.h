#pragma once

#include "FileNode.h"
#include "SizeNoteList.h"

#include <QByteArray>
#include <QUuid>

#include <memory>
#include <optional>
#include <vector>

namespace orvane {

class FileTreeNotifier;
struct TransferNode;

// Owns every node of one scanned tree: the nodes in one array, their child lists in another and their
// names in one byte arena. The tree lives as long as any FileNodePtr into it, and is freed in one go,
// without recursion, however deep it is.
class FileTree final : public std::enable_shared_from_this<FileTree> {
public:
    enum class ParentLinks { Unset, Linked };
    // Converts a walker's tree, consuming it, and returns a handle on the new root, whose path is
    // `rootPath`. Parent links are set in the same pass when asked for, otherwise left unset.
    // With the walker's `notes` (which need the links, and so set them), every group of hard links to
    // the same data keeps its size at one link only, the one whose path sorts first in byte order:
    // the others' sizes leave their folders, and child lists they change are sorted again.
    static FileNodePtr build(TransferNode&& root, QByteArray rootPath,
                             ParentLinks parentLinks = ParentLinks::Unset, SizeNoteList notes = {});

    FileTree(const FileTree&) = delete;
    FileTree& operator=(const FileTree&) = delete;
    ~FileTree();

    FileNode* root() const { return m_nodes; }
    qsizetype nodeCount() const { return m_nodeCount; }
    // Folders among the nodes; the rest are files (the consolidated nodes among them).
    qsizetype directoryCount() const { return m_directoryCount; }
    // The files the tree stands for: its non-directory nodes, a consolidated one counting its files.
    qint64 fileCount() const { return m_fileCount; }

    // Why a file's size is not its length, for the few files where that is so.
    struct SizeReason {
        std::optional<quint64> length; // the file occupies less than its length
        QByteArray countedAt;          // else: the path of the hard link that carries its size
    };
    std::optional<SizeReason> sizeReason(const FileNode& node) const;
    const QByteArray& rootPath() const { return m_rootPath; }

    // A node's identifier: the tree's own random one with the node's place in its last four bytes.
    QUuid idOf(const FileNode& node) const;
    // The node of this tree with identifier `id`, or nullptr.
    FileNode* nodeOf(const QUuid& id) const;

    // Whether the whole tree has its colours (set by whoever assigned them, before publishing it).
    bool areColoursAssigned() const { return m_areColoursAssigned; }
    void setColoursAssigned() { m_areColoursAssigned = true; }

    // Created on first use, on the calling thread (the main thread); changes made before anyone asked
    // for it have nobody to notify.
    FileTreeNotifier* notifier();

private:
    friend class FileNode;
    struct Sizes;
    explicit FileTree(const Sizes& sizes);
    // What a tree's last handle does: frees a big tree away from the thread that dropped the handle.
    static void dispose(FileTree* tree);
    void notifyChanged(const FileNode* node);
    // Keeps the size of each group of hard links at one link and notes why sizes differ from lengths.
    void settle(SizeNoteList&& notes, const std::vector<quint32>& nodeOfTag);

    // A file whose size needs explaining, by its position in the node array.
    struct Explained {
        quint32 node = 0;
        quint32 countedAt = NoNode; // the node carrying its size, or NoNode
        quint64 length = 0;
        // When the node carrying its size stands for the folded files: 1 + where the name of the
        // carrying file starts in m_foldedNames.
        quint32 foldedName = 0;
    };
    static constexpr quint32 NoNode = 0xffffffff;

    // One mapping holds the three arrays: nodes, child slots, name bytes.
    void* m_storage = nullptr;
    std::size_t m_storageBytes = 0;
    FileNode* m_nodes = nullptr;
    FileNode** m_childSlots = nullptr;
    char* m_names = nullptr;
    qsizetype m_nodeCount = 0;
    qsizetype m_directoryCount = 0;
    qint64 m_fileCount = 0;
    std::vector<Explained> m_explained; // ordered by node
    QByteArray m_foldedNames;
    QByteArray m_rootPath;
    QUuid m_id = QUuid::createUuid();
    std::unique_ptr<FileTreeNotifier> m_notifier;
    // Every child list is largest first (as the walker delivers them), so sorting the whole tree has
    // nothing to do.
    bool m_isSortedBySize = false;
    // Every node's parent was set when the tree was built, so linking the whole tree has nothing to do.
    bool m_areParentsLinked = false;
    bool m_areColoursAssigned = false;
};

} // namespace orvane
