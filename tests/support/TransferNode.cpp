/*
 * Turns nested value records into a file tree, and copies and destroys them, with explicit work
 * lists in place of recursion so that depth does not use up the stack. Writing goes bottom up,
 * since a folder's node is made from its children's finished nodes. Along the way the place of
 * each tagged record is noted, and build() uses these places to readdress the hard-link notes
 * before it completes the tree.
 */
#include "TransferNode.h"

#include "model/FileNode.h"
#include "model/FileTree.h"
#include "model/HardLinkShards.h"
#include "model/TreeWriter.h"

#include <algorithm>
#include <span>
#include <utility>

namespace orvane {

namespace {

// The place of a tag that no record has.
constexpr quint32 NoPlace = 0xffffffff;

} // namespace

TransferNode::TransferNode(QByteArray name, bool isDirectory, quint64 size,
                           std::vector<TransferNode> children)
    : name(std::move(name)), children(std::move(children)), size(size), isDirectory(isDirectory) {}

// A new field must be copied twice: in the initialiser list for the top record and in the loop for
// all below it.
TransferNode::TransferNode(const TransferNode& other)
    : name(other.name), size(other.size), length(other.length), lastModified(other.lastModified),
      isDirectory(other.isDirectory), isRestricted(other.isRestricted), isConsolidated(other.isConsolidated),
      tag(other.tag), foldedFiles(other.foldedFiles) {
    // Copy level by level with an explicit work list instead of recursing.
    std::vector<std::pair<const TransferNode*, TransferNode*>> work{{&other, this}};
    while (!work.empty()) {
        auto [source, target] = work.back();
        work.pop_back();
        target->children.reserve(source->children.size());
        for (const TransferNode& child : source->children) {
            TransferNode& copy = target->children.emplace_back(child.name, child.isDirectory, child.size);
            copy.length = child.length;
            copy.isRestricted = child.isRestricted;
            copy.lastModified = child.lastModified;
            copy.isConsolidated = child.isConsolidated;
            copy.tag = child.tag;
            copy.foldedFiles = child.foldedFiles;
        }
        // Pointers are taken only once all children are in place, as a growing vector would move
        // them.
        for (std::size_t i = 0; i < source->children.size(); ++i)
            work.emplace_back(&source->children[i], &target->children[i]);
    }
}

TransferNode& TransferNode::operator=(const TransferNode& other) {
    // The copy is complete before this record changes, so `other` may even lie within its own
    // subtree.
    if (this != &other)
        *this = TransferNode(other);
    return *this;
}

TransferNode::~TransferNode() {
    if (children.empty())
        return;
    // Each record's children move into the flat list before it is destroyed, so nested destructors
    // find no children and return at once.
    std::vector<TransferNode> pending = std::move(children);
    while (!pending.empty()) {
        TransferNode last = std::move(pending.back());
        pending.pop_back();
        for (TransferNode& child : last.children)
            pending.push_back(std::move(child));
        last.children.clear();
    }
}

FileNodePtr TransferNode::write(QByteArray rootPath) const {
    std::vector<quint32> placeOfTag;
    return write(std::move(rootPath), placeOfTag);
}

FileNodePtr TransferNode::write(QByteArray rootPath, std::vector<quint32>& placeOfTag) const {
    std::shared_ptr<FileTree> tree = FileTree::create(std::move(rootPath));
    TreeWriter writer(*tree);
    const auto writeOne = [&](const TransferNode& record, std::span<FileNode* const> children) {
        // The folder flag is tested first, so it wins over the consolidated one.
        FileNode* node = record.isDirectory
                             ? writer.addDirectory(record.name, record.size, record.lastModified,
                                                   record.isRestricted, children)
                         : record.isConsolidated
                             ? writer.addConsolidated(record.name, record.size, record.foldedFiles)
                             : writer.addFile(record.name, record.size, record.lastModified, record.length);
        if (record.tag != 0) {
            // Tags may come in any order: tag 3 on an empty list makes four entries, with 0 to 2
            // left at NoPlace.
            placeOfTag.resize(std::max<std::size_t>(placeOfTag.size(), record.tag + 1), NoPlace);
            placeOfTag[record.tag] = FileTree::placeOf(*node);
        }
        return node;
    };
    // Children first: each level keeps the nodes written for its children so far.
    struct Level {
        const TransferNode* record;
        std::vector<FileNode*> children;
    };
    std::vector<Level> levels{{this, {}}};
    FileNode* rootNode = nullptr;
    while (!levels.empty()) {
        Level& level = levels.back();
        // The number of nodes written so far is also the index of the next child. For a root
        // holding file a and folder b with file c, the order is a, c, b, root.
        const std::size_t next = level.children.size();
        if (next < level.record->children.size()) {
            const TransferNode& child = level.record->children[next];
            if (child.children.empty())
                level.children.push_back(writeOne(child, {}));
            else
                levels.push_back({&child, {}});
            // The push may have moved the levels, so `level` must be fetched again.
            continue;
        }
        // Written before the pop, which destroys the list of children passed here.
        FileNode* node = writeOne(*level.record, level.children);
        levels.pop_back();
        if (levels.empty())
            rootNode = node;
        else
            levels.back().children.push_back(node);
    }
    return FileNodePtr(tree, rootNode);
}

FileNodePtr TransferNode::build(QByteArray rootPath, DirectoryNotebook notes) const {
    std::vector<quint32> placeOfTag;
    const FileNodePtr written = write(std::move(rootPath), placeOfTag);
    DirectoryNotebook placed;
    for (const HardLinkNote& note : std::as_const(notes).notes()) {
        // A note whose tag no record carries is dropped, be it beyond the list or in a gap; this
        // includes tag 0.
        if (note.record < placeOfTag.size() && placeOfTag[note.record] != NoPlace) {
            HardLinkNote atPlace = note;
            atPlace.record = placeOfTag[note.record];
            // Name and count are looked up with the unchanged note, in the notebook it came from.
            placed.add(atPlace, notes.foldedName(note), notes.foldedCounted(note));
        }
    }
    HardLinkShards shards;
    shards.add(placed);
    return written->tree().complete(written.get(), std::move(shards));
}

// Builds without notes; the record is only read, although the call asks for an rvalue.
FileNodePtr TransferNode::toFileNode(QByteArray rootPath) && {
    return build(std::move(rootPath));
}

} // namespace orvane
