#pragma once

#include <QUuid>

namespace orvane {

class FileNode;

// Every node of a subtree by its identifier, which names the node's tree and its place in it: nothing
// to build or hold. It does not keep the tree alive: its owner does.
class NodeLookup final {
public:
    // Finds `from` and every node below it (their parents must be linked); nothing for nullptr.
    explicit NodeLookup(FileNode* from = nullptr);

    FileNode* find(const QUuid& id) const;
    qsizetype size() const { return m_size; }

private:
    FileNode* m_from = nullptr;
    qsizetype m_size = 0;
};

} // namespace orvane
