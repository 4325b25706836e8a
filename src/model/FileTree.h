#pragma once

#include "FileNode.h"

#include <QByteArray>

#include <memory>

namespace orvane {

class FileTreeNotifier;
struct TransferNode;

// Owns every node of one scanned tree: the nodes in one array, their child lists in another and their
// names in one byte arena. The tree lives as long as any FileNodePtr into it, and is freed in one go,
// without recursion, however deep it is.
class FileTree final : public std::enable_shared_from_this<FileTree> {
public:
    enum class ParentLinks { Unset, Linked };
    // Converts a walker's tree, consuming it, and returns a handle on the new root. Every node draws a
    // fresh identifier. Parent links are set in the same pass when asked for, otherwise left unset.
    static FileNodePtr build(TransferNode&& root, ParentLinks parentLinks = ParentLinks::Unset);

    FileTree(const FileTree&) = delete;
    FileTree& operator=(const FileTree&) = delete;
    ~FileTree();

    FileNode* root() const { return m_nodes; }
    qsizetype nodeCount() const { return m_nodeCount; }
    // Folders among the nodes; the rest are files (the consolidated nodes among them).
    qsizetype directoryCount() const { return m_directoryCount; }
    const QByteArray& rootPath() const { return m_rootPath; }

    // Created on first use, on the calling thread (the main thread); changes made before anyone asked
    // for it have nobody to notify.
    FileTreeNotifier* notifier();

private:
    friend class FileNode;
    struct Sizes;
    explicit FileTree(const Sizes& sizes);
    void notifyChanged(const FileNode* node);

    // One mapping holds the three arrays: nodes, child slots, name bytes.
    void* m_storage = nullptr;
    std::size_t m_storageBytes = 0;
    FileNode* m_nodes = nullptr;
    FileNode** m_childSlots = nullptr;
    char* m_names = nullptr;
    qsizetype m_nodeCount = 0;
    qsizetype m_directoryCount = 0;
    QByteArray m_rootPath;
    std::unique_ptr<FileTreeNotifier> m_notifier;
    // Every child list is largest first (as the walker delivers them), so sorting the whole tree has
    // nothing to do.
    bool m_isSortedBySize = false;
    // Every node's parent was set when the tree was built, so linking the whole tree has nothing to do.
    bool m_areParentsLinked = false;
};

} // namespace orvane
