#pragma once

#include "FileNodePtr.h"

#include <QByteArray>

#include <optional>
#include <vector>

namespace orvane {

// The walker's value record of one tree node: no identity, no parent link, so a whole tree can be
// built on the walker's thread and moved across to the main thread. Names and paths are the raw
// bytes the file system gave. A child's path is FilePath::join(parent's path, child's name), except
// for the consolidated record, whose path is its directory's path followed by "/__consolidated__".
// Large trees hold hundreds of thousands of these until they are converted: the fields are laid out
// largest first, so that the three flags share the last word (104 bytes instead of 120).
struct TransferNode {
    QByteArray name;
    QByteArray path;
    std::vector<TransferNode> children;
    quint64 size = 0;
    std::optional<double> lastModified;
    bool isDirectory = false;
    bool isRestricted = false;
    bool isConsolidated = false;

    TransferNode() = default;
    TransferNode(QByteArray name, QByteArray path, bool isDirectory, quint64 size,
                 std::vector<TransferNode> children = {});
    TransferNode(TransferNode&&) noexcept = default;
    TransferNode& operator=(TransferNode&&) noexcept = default;
    TransferNode(const TransferNode& other);
    TransferNode& operator=(const TransferNode& other);
    // Dismantles the subtree iteratively: a chain thousands of levels deep must not exhaust the stack.
    ~TransferNode();

    // Builds a new FileNode tree from this one, consuming this record's subtree as it goes so that
    // both trees are never held in full at once. Parent links are not set (see setParentReferences).
    FileNodePtr toFileNode() &&;
};

static_assert(sizeof(TransferNode) <= 104, "TransferNode has grown");

} // namespace orvane
