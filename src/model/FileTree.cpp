#include "FileTree.h"

#include "FilePath.h"
#include "FileTreeNotifier.h"
#include "SizeNoteList.h"
#include "SizeSum.h"
#include "TransferNode.h"
#include "TreeDisposer.h"
#include "TreeWriter.h"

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

// Chunks are carved from mapped regions, the first small (most trees are), later ones larger.
constexpr std::size_t FirstRegionBytes = 4 * FileNode::ChunkBytes;
constexpr std::size_t LargestRegionBytes = 32 * 1024 * 1024;
// Trees whose storage takes less are freed where their last handle goes: unmapping them takes less
// than handing them over.
constexpr std::size_t DisposeAsideThreshold = 16 * 1024 * 1024;

// `bytes` of fresh memory aligned to a chunk's size.
char* mapAligned(std::size_t bytes) {
    const std::size_t slack = FileNode::ChunkBytes;
    void* mapped = mmap(nullptr, bytes + slack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<quintptr>(mapped);
    const quintptr aligned = (start + slack - 1) & ~quintptr(slack - 1);
    if (aligned != start)
        munmap(mapped, aligned - start);
    if (const std::size_t tail = start + slack - aligned)
        munmap(reinterpret_cast<void*>(aligned + bytes), tail);
    return reinterpret_cast<char*>(aligned);
}

} // namespace

// The path of a node, with a leaf name below it when not empty, read byte by byte from where it
// parts from another's: comparing two such paths builds neither.
class PathTail final {
public:
    // The parts of `node`'s path below its first `shared` ancestors (counted from the root).
    void reset(const std::vector<const FileNode*>& chain, std::size_t shared, QByteArrayView leaf) {
        m_parts.clear();
        for (std::size_t i = shared; i < chain.size(); ++i)
            m_parts.push_back(chain[i]->nameView());
        if (!leaf.isEmpty())
            m_parts.push_back(leaf);
        m_part = 0;
        m_offset = 0;
    }
    // The next byte, or -1 at the end; the parts are joined by '/'.
    int next() {
        while (m_part < m_parts.size()) {
            if (m_offset < m_parts[m_part].size())
                return uchar(m_parts[m_part][m_offset++]);
            m_offset = 0;
            if (++m_part < m_parts.size())
                return '/';
        }
        return -1;
    }

private:
    std::vector<QByteArrayView> m_parts;
    std::size_t m_part = 0;
    qsizetype m_offset = 0;
};

// Compares the paths of nodes of one tree in byte order, from where their parent chains part: the
// parts they share are the same bytes, and so is the separator before the first part that differs.
class PathOrder final {
public:
    bool isBefore(const FileNode* a, QByteArrayView aLeaf, const FileNode* b, QByteArrayView bLeaf) {
        chainOf(a, m_chainA);
        chainOf(b, m_chainB);
        std::size_t shared = 0;
        while (shared < m_chainA.size() && shared < m_chainB.size() && m_chainA[shared] == m_chainB[shared])
            ++shared;
        m_tailA.reset(m_chainA, shared, aLeaf);
        m_tailB.reset(m_chainB, shared, bLeaf);
        for (;;) {
            const int byteA = m_tailA.next();
            const int byteB = m_tailB.next();
            if (byteA != byteB)
                return byteA < byteB;
            if (byteA < 0)
                return false;
        }
    }

private:
    static void chainOf(const FileNode* node, std::vector<const FileNode*>& chain) {
        chain.clear();
        for (; node; node = node->parent())
            chain.push_back(node);
        std::reverse(chain.begin(), chain.end());
    }

    std::vector<const FileNode*> m_chainA;
    std::vector<const FileNode*> m_chainB;
    PathTail m_tailA;
    PathTail m_tailB;
};

// Chunks are filled by constructing nodes in place; nodes need no destruction.
static_assert(std::is_trivially_destructible_v<FileNode>);

FileTree::FileTree(QByteArray rootPath) : m_rootPath(std::move(rootPath)) {
    // Address space only: the table's pages are touched as chunks are added.
    void* table = mmap(nullptr, MaxChunks * sizeof(FileNode*), PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (table == MAP_FAILED)
        throw std::bad_alloc();
    m_chunkTable = static_cast<FileNode**>(table);
}

FileTree::~FileTree() {
    for (const Region& region : m_regions)
        munmap(region.base, region.bytes);
    munmap(m_chunkTable, MaxChunks * sizeof(FileNode*));
}

std::shared_ptr<FileTree> FileTree::create(QByteArray rootPath) {
    return std::shared_ptr<FileTree>(new FileTree(std::move(rootPath)), &FileTree::dispose);
}

void FileTree::dispose(FileTree* tree) {
    if (tree->m_mappedBytes < DisposeAsideThreshold) {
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

FileTree::ChunkHeader* FileTree::claimChunk() {
    const std::lock_guard lock(m_chunkMutex);
    if (m_regions.empty() || m_regions.back().used == m_regions.back().bytes) {
        const std::size_t bytes =
            m_regions.empty() ? FirstRegionBytes : std::min(2 * m_regions.back().bytes, LargestRegionBytes);
        m_regions.push_back({mapAligned(bytes), bytes, 0});
        m_mappedBytes += bytes;
    }
    Region& region = m_regions.back();
    char* base = region.base + region.used;
    region.used += FileNode::ChunkBytes;
    return addChunk(base);
}

FileTree::ChunkHeader* FileTree::addChunk(char* base) {
    if (m_chunkCount == MaxChunks)
        throw std::bad_alloc();
    auto* chunk = new (base) ChunkHeader{this, quint32(m_chunkCount)};
    m_chunkTable[m_chunkCount++] = reinterpret_cast<FileNode*>(base);
    return chunk;
}

quint32 FileTree::claimLongChildList(std::size_t count) {
    const std::size_t chunk = FileNode::ChunkBytes;
    const std::size_t bytes = (sizeof(FileNode) + count * sizeof(quint32) + chunk - 1) / chunk * chunk;
    char* base = mapAligned(bytes);
    const std::lock_guard lock(m_chunkMutex);
    // Listed before the chunks' current region, which stays the last.
    m_regions.insert(m_regions.empty() ? m_regions.end() : std::prev(m_regions.end()), {base, bytes, bytes});
    m_mappedBytes += bytes;
    const ChunkHeader* header = addChunk(base);
    return listPlace(header, reinterpret_cast<const quint32*>(base + sizeof(FileNode)));
}

quint32 FileTree::listPlace(const ChunkHeader* chunk, const quint32* list) {
    const auto offset = quint32(reinterpret_cast<const char*>(list) - reinterpret_cast<const char*>(chunk));
    return chunk->index << ListOffsetBits | offset / quint32(sizeof(quint32));
}

quint32* FileTree::childPlaces(quint32 listPlace) const {
    return reinterpret_cast<quint32*>(m_chunkTable[listPlace >> ListOffsetBits]) +
           (listPlace & ((1u << ListOffsetBits) - 1));
}

quint32 FileTree::placeOf(const FileNode& node) {
    const auto* chunk = reinterpret_cast<const ChunkHeader*>(node.chunkBase());
    const auto slot = quint32(&node - reinterpret_cast<const FileNode*>(chunk));
    return chunk->index << FileNode::Children::PlaceBits | slot;
}

FileNodePtr FileTree::write(const TransferNode& root, QByteArray rootPath, std::vector<quint32>* placeOfTag) {
    std::shared_ptr<FileTree> tree = create(std::move(rootPath));
    TreeWriter writer(*tree);
    const auto write = [&](const TransferNode& record, std::span<FileNode* const> children) {
        FileNode* node = record.isDirectory
                             ? writer.addDirectory(record.name, record.size, record.lastModified,
                                                   record.isRestricted, children)
                         : record.isConsolidated
                             ? writer.addConsolidated(record.name, record.size, record.foldedFiles)
                             : writer.addFile(record.name, record.size, record.lastModified, record.length);
        if (record.tag != 0 && placeOfTag) {
            placeOfTag->resize(std::max<std::size_t>(placeOfTag->size(), record.tag + 1), NoNode);
            (*placeOfTag)[record.tag] = placeOf(*node);
        }
        return node;
    };
    // Children first: each level keeps the nodes written for its children so far.
    struct Level {
        const TransferNode* record;
        std::vector<FileNode*> children;
    };
    std::vector<Level> levels{{&root, {}}};
    FileNode* rootNode = nullptr;
    while (!levels.empty()) {
        Level& level = levels.back();
        const std::size_t next = level.children.size();
        if (next < level.record->children.size()) {
            const TransferNode& child = level.record->children[next];
            if (child.children.empty())
                level.children.push_back(write(child, {}));
            else
                levels.push_back({&child, {}});
            continue;
        }
        FileNode* node = write(*level.record, level.children);
        levels.pop_back();
        if (levels.empty())
            rootNode = node;
        else
            levels.back().children.push_back(node);
    }
    return FileNodePtr(tree, rootNode);
}

FileNodePtr FileTree::build(const TransferNode& root, QByteArray rootPath, SizeNoteList notes) {
    std::vector<quint32> placeOfTag;
    const FileNodePtr written = write(root, std::move(rootPath), &placeOfTag);
    SizeNoteList placed;
    for (const SizeNote& note : std::as_const(notes).notes()) {
        if (note.record < placeOfTag.size() && placeOfTag[note.record] != NoNode) {
            SizeNote atPlace = note;
            atPlace.record = placeOfTag[note.record];
            placed.add(atPlace, notes.foldedName(note), notes.foldedCounted(note));
        }
    }
    return written->tree().complete(written.get(), std::move(placed));
}

FileNodePtr FileTree::complete(FileNode* root, SizeNoteList notes) {
    m_root = root;
    root->m_parent = NoNode;
    forEachNode([this](const FileNode* node) {
        ++m_nodeCount;
        m_directoryCount += node->m_isDirectory ? 1 : 0;
        m_fileCount += node->filesStoodFor();
    });
    if (!notes.isEmpty())
        settle(std::move(notes));
    std::sort(m_explained.begin(), m_explained.end(),
              [](const Explained& a, const Explained& b) { return a.node < b.node; });
    return FileNodePtr(shared_from_this(), root);
}

void FileTree::settle(SizeNoteList&& list) {
    SizeNoteList::Notes& notes = list.notes();
    const auto nodeOf = [&](const SizeNote& note) { return nodeAt(note.record); };
    // A folded file's path is its folder's and its own name.
    PathOrder order;
    const auto sortsBefore = [&](const SizeNote& a, const SizeNote& b) {
        const FileNode* nodeA = nodeOf(a);
        const FileNode* nodeB = nodeOf(b);
        return order.isBefore(a.foldedName == 0 ? nodeA : nodeA->parent(), list.foldedName(a),
                              b.foldedName == 0 ? nodeB : nodeB->parent(), list.foldedName(b));
    };
    // Notes of files below a folder that was dropped after them.
    std::erase_if(notes, [&](const SizeNote& note) { return nodeOf(note)->m_isDetached; });
    // The links of one file's data next to each other.
    std::sort(notes.begin(), notes.end(),
              [](const SizeNote& a, const SizeNote& b) { return a.inode < b.inode; });
    // The folders whose child lists are to be sorted again: every one above a changed size.
    std::vector<bool> isChanged(m_chunkCount << FileNode::Children::PlaceBits, false);
    for (auto group = notes.begin(); group != notes.end();) {
        const auto end = group->inode == 0 ? std::next(group)
                                           : std::find_if(group, notes.end(), [&](const SizeNote& note) {
                                                 return note.inode != group->inode;
                                             });
        auto carrier = group;
        for (auto link = std::next(group); link != end; ++link) {
            if (sortsBefore(*link, *carrier))
                carrier = link;
        }
        for (auto link = group; link != end; ++link) {
            FileNode* node = nodeOf(*link);
            const bool isFolded = link->foldedName != 0;
            // A file's own node counts only that file, and only its own note changes it.
            const quint64 counted = isFolded ? list.foldedCounted(*link) : node->m_size;
            if (link != carrier && counted != 0) {
                // Its size leaves the node and every folder above it.
                node->m_size = SizeSum::subtract(node->m_size, counted);
                for (FileNode* above = node->parent(); above; above = above->parent()) {
                    above->m_size = SizeSum::subtract(above->m_size, counted);
                    isChanged[placeOf(*above)] = true;
                }
            }
            if (!isFolded && link != carrier)
                m_explained.push_back({link->record, carrier->record, carrier->foldedName});
        }
        group = end;
    }
    m_foldedNames = list.takeFoldedNames();
    for (std::size_t place = 0; place < isChanged.size(); ++place) {
        if (isChanged[place]) {
            const FileNode* folder = nodeAt(quint32(place));
            sortSettled(childPlaces(folder->m_children), folder->m_childCount);
        }
    }
}

void FileTree::sortSettled(quint32* places, std::size_t count) const {
    // The list is largest first by the sizes before settling, which puts a link that lost its size
    // ahead of files of its new size listed before it. A folder's files and its other-files node were
    // written in listing order, so among equal sizes their places restore it; folders keep their slots.
    const auto largerFirst = [this](quint32 a, quint32 b) { return nodeAt(a)->m_size > nodeAt(b)->m_size; };
    std::stable_sort(places, places + count, largerFirst);
    std::vector<quint32> files;
    for (std::size_t run = 0; run < count;) {
        const quint64 size = nodeAt(places[run])->m_size;
        std::size_t end = run;
        files.clear();
        for (; end < count && nodeAt(places[end])->m_size == size; ++end) {
            if (!nodeAt(places[end])->m_isDirectory)
                files.push_back(places[end]);
        }
        std::sort(files.begin(), files.end());
        auto next = files.begin();
        for (std::size_t slot = run; slot < end; ++slot) {
            if (!nodeAt(places[slot])->m_isDirectory)
                places[slot] = *next++;
        }
        run = end;
    }
}

std::optional<FileTree::SizeReason> FileTree::sizeReason(const FileNode& node) const {
    // A hard link whose size is counted elsewhere says so, whether or not its data is sparse.
    const quint32 index = placeOf(node);
    const auto found =
        std::lower_bound(m_explained.begin(), m_explained.end(), index,
                         [](const Explained& entry, quint32 node) { return entry.node < node; });
    if (found != m_explained.end() && found->node == index) {
        const FileNode& carrier = *nodeAt(found->countedAt);
        return SizeReason{std::nullopt, found->foldedName == 0
                                            ? carrier.path()
                                            : FilePath::join(carrier.parent()->path(),
                                                             m_foldedNames.name(found->foldedName))};
    }
    if (!node.m_isDirectory && !node.m_isConsolidated && node.lengthBeyondSize() != 0)
        return SizeReason{node.lengthBeyondSize(), {}};
    return std::nullopt;
}

QUuid FileTree::idOf(const FileNode& node) const {
    const quint32 place = placeOf(node);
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
    const std::size_t chunk = place >> FileNode::Children::PlaceBits;
    const quint32 slot = place & ((1u << FileNode::Children::PlaceBits) - 1);
    if (chunk >= m_chunkCount || slot == 0 ||
        slot >= reinterpret_cast<const ChunkHeader*>(m_chunkTable[chunk])->usedSlots)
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
    if (m_notifier)
        Q_EMIT m_notifier->nodeChanged(node);
}

} // namespace orvane
