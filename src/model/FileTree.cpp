#include "FileTree.h"

#include "FilePath.h"
#include "FileTreeNotifier.h"
#include "RecordDisposer.h"
#include "SizeNoteList.h"
#include "TransferNode.h"
#include "TreeDisposer.h"

#include <QThread>

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <type_traits>
#include <vector>

namespace orvane {

namespace {

// Longer names are cut; no file system here allows names longer than 255 bytes.
constexpr qsizetype MaxNameLength = 0xffff;
constexpr std::size_t HugePage = 2 * 1024 * 1024;
// Trees whose arrays take less are freed where their last handle goes: unmapping them takes less than
// handing them over.
constexpr std::size_t DisposeAsideThreshold = 16 * 1024 * 1024;
// How many records ahead of the one being converted are fetched into the cache.
constexpr std::size_t PrefetchDistance = 4;

} // namespace

struct FileTree::Sizes {
    qsizetype nodes = 0;
    qsizetype nameBytes = 0;
};

// The arrays are filled in one pass that constructs each node in place, so their pages are touched
// once; nodes need no destruction.
static_assert(std::is_trivially_destructible_v<FileNode>);

FileTree::FileTree(const Sizes& sizes) : m_nodeCount(sizes.nodes) {
    const std::size_t nodeBytes = sizeof(FileNode) * std::size_t(sizes.nodes);
    const std::size_t slotBytes = sizeof(FileNode*) * std::size_t(sizes.nodes);
    m_storageBytes = nodeBytes + slotBytes + std::size_t(std::max<qsizetype>(sizes.nameBytes, 1));
    m_storage = mmap(nullptr, m_storageBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m_storage == MAP_FAILED)
        throw std::bad_alloc();
    // A big tree then takes its memory 2 MiB at a time instead of one 4 KiB page fault after another.
    if (m_storageBytes >= HugePage)
        madvise(m_storage, m_storageBytes, MADV_HUGEPAGE);
    m_nodes = static_cast<FileNode*>(m_storage);
    m_childSlots = reinterpret_cast<FileNode**>(static_cast<char*>(m_storage) + nodeBytes);
    m_names = static_cast<char*>(m_storage) + nodeBytes + slotBytes;
}

FileTree::~FileTree() {
    munmap(m_storage, m_storageBytes);
}

void FileTree::dispose(FileTree* tree) {
    if (tree->m_storageBytes < DisposeAsideThreshold) {
        delete tree;
        return;
    }
    // The notifier belongs to the thread that made it (the main thread), the rest goes anywhere.
    if (FileTreeNotifier* notifier = tree->m_notifier.release()) {
        if (notifier->thread() == QThread::currentThread())
            delete notifier;
        else
            notifier->deleteLater();
    }
    TreeDisposer::dispose([tree] { delete tree; });
}

FileNodePtr FileTree::build(TransferNode&& root, QByteArray rootPath, ParentLinks parentLinks,
                            SizeNoteList notes) {
    // Counted a child list at a time: only records with children of their own are visited again.
    Sizes sizes{1, std::min(root.name.size(), MaxNameLength)};
    {
        std::vector<const TransferNode*> pending{&root};
        while (!pending.empty()) {
            const TransferNode* node = pending.back();
            pending.pop_back();
            sizes.nodes += qsizetype(node->children.size());
            for (const TransferNode& child : node->children) {
                sizes.nameBytes += std::min(child.name.size(), MaxNameLength);
                if (!child.children.empty())
                    pending.push_back(&child);
            }
        }
    }

    std::shared_ptr<FileTree> tree(new FileTree(sizes), &FileTree::dispose);
    tree->m_rootPath = std::move(rootPath);
    char* nameCursor = tree->m_names;
    qsizetype nextNode = 1;
    qsizetype nextSlot = 0;
    qsizetype directories = 0;
    bool isSortedBySize = true;
    const bool linkParents = parentLinks == ParentLinks::Linked || !notes.isEmpty();
    // The node made from each tagged record, by tag.
    quint32 lastTag = 0;
    for (const SizeNote& note : notes.notes())
        lastTag = std::max(lastTag, note.record);
    std::vector<quint32> nodeOfTag(notes.isEmpty() ? 0 : std::size_t(lastTag) + 1, NoNode);
    qint64 files = 0;

    // Makes the node at `place` from `source` and hands `source`'s children to the caller; the record
    // itself is left for the disposer.
    const auto fill = [&](FileNode* place, FileNode* parent,
                          TransferNode& source) -> std::vector<TransferNode> {
        FileNode& target = *new (place) FileNode();
        target.m_tree = tree.get();
        if (linkParents)
            target.m_parent = parent;
        const qsizetype nameLength = std::min(source.name.size(), MaxNameLength);
        std::memcpy(nameCursor, source.name.constData(), std::size_t(nameLength));
        target.m_name = nameCursor;
        target.m_nameLength = quint16(nameLength);
        nameCursor += nameLength;
        target.m_isDirectory = source.isDirectory;
        directories += source.isDirectory ? 1 : 0;
        if (source.tag != 0 && source.tag < nodeOfTag.size())
            nodeOfTag[source.tag] = quint32(place - tree->m_nodes);
        target.m_size = source.size;
        target.m_isRestricted = source.isRestricted;
        target.m_hasLastModified = source.lastModified.has_value();
        target.m_lastModified = source.lastModified.value_or(0);
        target.m_isConsolidated = source.isConsolidated;
        if (target.m_isConsolidated)
            target.m_childCount = source.foldedFiles;
        files += target.filesStoodFor();
        // Place the children next to each other so that each child list is one slice of the arrays.
        if (source.isDirectory)
            target.m_childCount = quint32(source.children.size());
        target.m_children = tree->m_childSlots + nextSlot;
        for (std::size_t i = 0; i < source.children.size(); ++i)
            tree->m_childSlots[nextSlot++] = &tree->m_nodes[nextNode++];
        isSortedBySize = isSortedBySize && std::is_sorted(source.children.begin(), source.children.end(),
                                                          [](const TransferNode& a, const TransferNode& b) {
                                                              return a.size > b.size;
                                                          });
        return std::move(source.children);
    };

    // Depth first; each level keeps the children it still has to convert and passes them to the
    // disposer when done, so the walker's records are released as they are consumed.
    struct Level {
        std::vector<TransferNode> records;
        std::size_t next = 0;
        FileNode* parent = nullptr;
    };
    // The tree's pages are faulted in as it is filled, while the records' memory goes back: the two
    // are never held in full at once.
    RecordDisposer disposer(std::size_t(sizes.nodes));
    std::vector<Level> levels;
    FileNode* rootNode = tree->m_nodes;
    levels.push_back({fill(rootNode, nullptr, root), 0, rootNode});
    while (!levels.empty()) {
        Level& level = levels.back();
        if (level.next == level.records.size()) {
            disposer.dispose(std::move(level.records));
            levels.pop_back();
            continue;
        }
        const std::size_t index = level.next++;
        // The records of a child list are read one after another: ask for the next ones early.
        if (index + PrefetchDistance < level.records.size())
            __builtin_prefetch(&level.records[index + PrefetchDistance]);
        if (index + 2 < level.records.size()) {
            const TransferNode& soon = level.records[index + 2];
            __builtin_prefetch(soon.name.constData());
            __builtin_prefetch(soon.children.data());
        }
        FileNode* target = level.parent->m_children[index];
        std::vector<TransferNode> grandchildren = fill(target, level.parent, level.records[index]);
        if (!grandchildren.empty())
            levels.push_back({std::move(grandchildren), 0, target});
    }
    tree->m_isSortedBySize = isSortedBySize;
    tree->m_directoryCount = directories;
    tree->m_fileCount = files;
    tree->m_areParentsLinked = linkParents;
    if (!notes.isEmpty())
        tree->settle(std::move(notes), nodeOfTag);
    return FileNodePtr(tree, rootNode);
}

void FileTree::settle(SizeNoteList&& list, const std::vector<quint32>& nodeOfTag) {
    SizeNoteList::Notes& notes = list.notes();
    const auto nodeOf = [&](const SizeNote& note) { return &m_nodes[nodeOfTag[note.record]]; };
    const auto pathOf = [&](const SizeNote& note) {
        const FileNode* node = nodeOf(note);
        return note.foldedName == 0 ? node->path()
                                    : FilePath::join(node->parent()->path(), list.foldedName(note));
    };
    std::erase_if(notes, [&](const SizeNote& note) { return nodeOfTag.at(note.record) == NoNode; });
    // The links of one file's data next to each other.
    std::sort(notes.begin(), notes.end(),
              [](const SizeNote& a, const SizeNote& b) { return a.inode < b.inode; });
    // Nearly every note is explained where most files are hard-linked: no growing by copies.
    m_explained.reserve(notes.size());
    std::vector<FileNode*> changedFolders;
    for (auto group = notes.begin(); group != notes.end();) {
        const auto end = group->inode == 0 ? std::next(group)
                                           : std::find_if(group, notes.end(), [&](const SizeNote& note) {
                                                 return note.inode != group->inode;
                                             });
        auto carrier = group;
        if (std::distance(group, end) > 1) {
            QByteArray carrierPath = pathOf(*group);
            for (auto link = std::next(group); link != end; ++link) {
                QByteArray path = pathOf(*link);
                if (path < carrierPath) {
                    carrier = link;
                    carrierPath = std::move(path);
                }
            }
        }
        for (auto link = group; link != end; ++link) {
            FileNode* node = nodeOf(*link);
            const bool isFolded = link->foldedName != 0;
            if (link != carrier && link->counted != 0) {
                // Its size leaves the node and every folder above it.
                for (FileNode* above = node; above; above = above->m_parent)
                    above->m_size -= link->counted;
                changedFolders.push_back(node->m_parent);
            }
            if (isFolded)
                continue;
            if (link != carrier)
                m_explained.push_back(
                    {quint32(node - m_nodes), nodeOfTag[carrier->record], 0, carrier->foldedName});
            else if (link->counted < link->length)
                m_explained.push_back({quint32(node - m_nodes), NoNode, link->length, 0});
        }
        group = end;
    }
    m_foldedNames = list.takeFoldedNames();
    std::sort(m_explained.begin(), m_explained.end(),
              [](const Explained& a, const Explained& b) { return a.node < b.node; });
    // Sorted again from the walker's order, so that equal sizes still keep it.
    const auto largerFirst = [](const FileNode* a, const FileNode* b) { return a->m_size > b->m_size; };
    // Every folder above a changed size, each once.
    std::vector<bool> isResorted(std::size_t(m_nodeCount), false);
    for (FileNode* folder : changedFolders) {
        for (FileNode* above = folder; above && !isResorted[std::size_t(above - m_nodes)];
             above = above->m_parent) {
            isResorted[std::size_t(above - m_nodes)] = true;
            std::stable_sort(above->m_children, above->m_children + above->m_childCount, largerFirst);
        }
    }
}

std::optional<FileTree::SizeReason> FileTree::sizeReason(const FileNode& node) const {
    const auto index = quint32(&node - m_nodes);
    const auto found =
        std::lower_bound(m_explained.begin(), m_explained.end(), index,
                         [](const Explained& entry, quint32 node) { return entry.node < node; });
    if (found == m_explained.end() || found->node != index)
        return std::nullopt;
    if (found->countedAt == NoNode)
        return SizeReason{found->length, {}};
    const FileNode& carrier = m_nodes[found->countedAt];
    return SizeReason{std::nullopt,
                      found->foldedName == 0
                          ? carrier.path()
                          : FilePath::join(carrier.parent()->path(),
                                           SizeNoteList::foldedName(m_foldedNames, found->foldedName))};
}

QUuid FileTree::idOf(const FileNode& node) const {
    const auto place = quint32(&node - m_nodes);
    QUuid id = m_id;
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
    return place < quint64(m_nodeCount) ? m_nodes + place : nullptr;
}

FileTreeNotifier* FileTree::notifier() {
    if (!m_notifier)
        m_notifier = std::make_unique<FileTreeNotifier>();
    return m_notifier.get();
}

void FileTree::notifyChanged(const FileNode* node) {
    if (m_notifier)
        Q_EMIT m_notifier->nodeChanged(node);
}

} // namespace orvane
