#pragma once

#include "model/DirectoryNotebook.h"
#include "model/FileNodePtr.h"
#include "model/OptionalSeconds.h"

#include <QByteArray>

#include <vector>

namespace orvane {

// A value record of one tree node, from which tests and benchmarks build trees: its name (raw bytes),
// its children and what a node keeps; paths follow from the root's.
struct TransferNode {
    QByteArray name;
    std::vector<TransferNode> children;
    quint64 size = 0;
    // A file that occupies less than its length (its size): the length, else 0.
    quint64 length = 0;
    OptionalSeconds lastModified;
    bool isDirectory = false;
    bool isRestricted = false;
    bool isConsolidated = false;
    // Nonzero for a record that hard-link notes refer to (HardLinkNote::record); unique within one scan.
    quint32 tag = 0;
    // The consolidated record: how many files it stands for.
    quint32 foldedFiles = 0;

    TransferNode() = default;
    TransferNode(QByteArray name, bool isDirectory, quint64 size, std::vector<TransferNode> children = {});
    TransferNode(TransferNode&&) noexcept = default;
    TransferNode& operator=(TransferNode&&) noexcept = default;
    TransferNode(const TransferNode& other);
    TransferNode& operator=(const TransferNode& other);
    // Dismantles the subtree iteratively: a chain thousands of levels deep must not exhaust the stack.
    ~TransferNode();

    // Writes this record tree, its root at `rootPath`, children in their order here, as a walk would:
    // the tree still has to be completed.
    FileNodePtr write(QByteArray rootPath) const;
    // Writes this record tree and completes it. The notes' records are tags of records (`tag`).
    FileNodePtr build(QByteArray rootPath, DirectoryNotebook notes = {}) const;
    // Builds a new tree from this one, its root at `rootPath`, children in their order here.
    FileNodePtr toFileNode(QByteArray rootPath = {}) &&;

private:
    // As write(), and with the place of each tagged record's node in `placeOfTag`, by tag.
    FileNodePtr write(QByteArray rootPath, std::vector<quint32>& placeOfTag) const;
};

// Fields largest first, so that the flags and the tag share one word.
static_assert(sizeof(TransferNode) <= 88, "TransferNode has grown");

} // namespace orvane
