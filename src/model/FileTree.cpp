#include "FileTree.h"

#include "FilePath.h"
#include "FileTreeNotifier.h"
#include "ParallelTasks.h"
#include "SizeNoteList.h"
#include "SizeSum.h"
#include "TreeDisposer.h"
#include "TreeWriter.h"

#include <QThread>

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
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

FileNodePtr FileTree::complete(FileNode* root, SizeNoteShards notes) {
    m_root = root;
    root->m_parent = NoNode;
    std::erase_if(m_nodelessFiles,
                  [&](const NodelessFiles& files) { return nodeAt(files.folder)->m_isDetached; });
    std::sort(m_nodelessFiles.begin(), m_nodelessFiles.end(),
              [](const NodelessFiles& a, const NodelessFiles& b) { return a.folder < b.folder; });
    countNodes();
    if (!notes.isEmpty())
        settle(std::move(notes));
    return FileNodePtr(shared_from_this(), root);
}

qint64 FileTree::nodelessFiles(const FileNode& folder) const {
    if (m_nodelessFiles.empty())
        return 0;
    const quint32 place = placeOf(folder);
    const auto found =
        std::lower_bound(m_nodelessFiles.begin(), m_nodelessFiles.end(), place,
                         [](const NodelessFiles& files, quint32 at) { return files.folder < at; });
    return found != m_nodelessFiles.end() && found->folder == place ? found->count : 0;
}

void FileTree::countNodes() {
    constexpr std::size_t ChunksPerTask = 16;
    std::atomic<qsizetype> nodes = 0;
    std::atomic<qsizetype> directories = 0;
    std::atomic<qsizetype> restricted = 0;
    std::atomic<qint64> files = 0;
    ParallelTasks::run((m_chunkCount + ChunksPerTask - 1) / ChunksPerTask, [&](std::size_t task) {
        qsizetype ownNodes = 0;
        qsizetype ownDirectories = 0;
        qsizetype ownRestricted = 0;
        qint64 ownFiles = 0;
        const std::size_t first = task * ChunksPerTask;
        forEachNodeOf(first, std::min(first + ChunksPerTask, m_chunkCount), [&](const FileNode* node) {
            ++ownNodes;
            ownDirectories += node->m_isDirectory ? 1 : 0;
            ownRestricted += node->m_isRestricted ? 1 : 0;
            ownFiles += node->filesStoodFor();
        });
        nodes.fetch_add(ownNodes, std::memory_order_relaxed);
        directories.fetch_add(ownDirectories, std::memory_order_relaxed);
        restricted.fetch_add(ownRestricted, std::memory_order_relaxed);
        files.fetch_add(ownFiles, std::memory_order_relaxed);
    });
    m_nodeCount = nodes;
    m_directoryCount = directories;
    m_restrictedCount = restricted;
    m_fileCount = files;
}

// One mark per node place, set by several threads at once.
class FileTree::FolderMarks final {
public:
    explicit FolderMarks(std::size_t places) : m_words((places + 63) / 64) {}
    // Marks `place`; whether it was marked before.
    bool mark(quint32 place) {
        const quint64 bit = quint64(1) << (place % 64);
        return m_words[place / 64].fetch_or(bit, std::memory_order_relaxed) & bit;
    }
    bool isMarked(quint32 place) const {
        return m_words[place / 64].load(std::memory_order_relaxed) & (quint64(1) << (place % 64));
    }

private:
    std::vector<std::atomic<quint64>> m_words;
};

void FileTree::settle(SizeNoteShards&& notes) {
    FolderMarks changed(m_chunkCount << FileNode::Children::PlaceBits);
    m_settled.resize(SizeNoteShards::Count);
    ParallelTasks::run(SizeNoteShards::Count, [&](std::size_t shard) {
        settleShard(notes.takeShard(shard), m_settled[shard], changed);
    });
    resum(changed);
}

void FileTree::settleShard(std::vector<SizeNoteShards::Part>&& parts, SettledShard& settled,
                           FolderMarks& changed) {
    // A note and the part that names its folded file.
    struct Link {
        const SizeNote* note;
        const SizeNoteShards::Part* part;
        QByteArrayView foldedName() const { return part->foldedName(*note); }
    };
    const auto nodeOf = [&](const Link& link) { return nodeAt(link.note->record); };
    // A folded file's path is its folder's and its own name.
    PathOrder order;
    const auto sortsBefore = [&](const Link& a, const Link& b) {
        const FileNode* nodeA = nodeOf(a);
        const FileNode* nodeB = nodeOf(b);
        return order.isBefore(a.note->foldedName == 0 ? nodeA : nodeA->parent(), a.foldedName(),
                              b.note->foldedName == 0 ? nodeB : nodeB->parent(), b.foldedName());
    };
    // Each part in inode order, without the notes of files below a folder dropped after them; then the
    // links of one file's data are taken from the fronts of all parts together.
    using Notes = std::pmr::deque<SizeNote>;
    using Cursor = std::pair<Notes::const_iterator, Notes::const_iterator>;
    std::vector<Cursor> cursors;
    for (const SizeNoteShards::Part& part : parts) {
        Notes& notes = part.notes();
        std::erase_if(notes, [&](const SizeNote& note) { return nodeAt(note.record)->m_isDetached; });
        std::sort(notes.begin(), notes.end(),
                  [](const SizeNote& a, const SizeNote& b) { return a.inode < b.inode; });
        cursors.emplace_back(notes.cbegin(), notes.cend());
    }
    std::vector<Link> group;
    for (;;) {
        group.clear();
        std::optional<quint64> inode;
        for (const Cursor& cursor : cursors) {
            if (cursor.first != cursor.second && (!inode || cursor.first->inode < *inode))
                inode = cursor.first->inode;
        }
        if (!inode)
            break;
        for (std::size_t i = 0; i < cursors.size(); ++i) {
            auto& [next, end] = cursors[i];
            // A note without an inode stands alone.
            while (next != end && next->inode == *inode && (*inode != 0 || group.empty()))
                group.push_back({&*next++, &parts[i]});
        }
        const Link* carrier = &group.front();
        for (const Link& link : group) {
            if (sortsBefore(link, *carrier))
                carrier = &link;
        }
        // The carrier's name, for links that say where they are counted, when it is folded.
        quint32 carrierName = 0;
        for (const Link& link : group) {
            FileNode* node = nodeOf(link);
            const bool isFolded = link.note->foldedName != 0;
            // A file's own node counts only that file, and only its own note changes it; an "other
            // files" node is changed by the notes of other shards too.
            const quint64 counted = isFolded ? link.part->foldedCounted(*link.note) : node->m_size;
            if (&link == carrier)
                continue;
            if (counted != 0) {
                // Other shards' notes may change the same "other files" node at the same time.
                std::atomic_ref<quint64> size(node->m_size);
                quint64 before = size.load(std::memory_order_relaxed);
                while (!size.compare_exchange_weak(before, SizeSum::subtract(before, counted),
                                                   std::memory_order_relaxed)) {
                }
                // Its folders are summed again; above one marked already, so is everything.
                for (const FileNode* above = node->parent(); above && !changed.mark(placeOf(*above));
                     above = above->parent()) {
                }
            }
            if (isFolded)
                continue;
            if (carrier->note->foldedName != 0 && carrierName == 0)
                carrierName = settled.foldedNames.add(carrier->foldedName(), 0);
            settled.explained.push_back({link.note->record, carrier->note->record, carrierName});
        }
    }
    std::sort(settled.explained.begin(), settled.explained.end(),
              [](const Explained& a, const Explained& b) { return a.node < b.node; });
}

void FileTree::resum(const FolderMarks& changed) {
    if (!changed.isMarked(placeOf(*m_root)))
        return;
    const auto forEachMarkedSubfolder = [&](const FileNode* folder, auto visit) {
        for (FileNode* child : folder->children()) {
            if (child->m_isDirectory && changed.isMarked(placeOf(*child)))
                visit(child);
        }
    };
    // The marked folders level by level from the root, until a level has enough of them to share out.
    const std::size_t enough = 4 * std::size_t(ParallelTasks::processorCount());
    std::vector<std::vector<FileNode*>> levels{{m_root}};
    while (levels.back().size() < enough) {
        std::vector<FileNode*> next;
        for (const FileNode* folder : levels.back())
            forEachMarkedSubfolder(folder, [&](FileNode* subfolder) { next.push_back(subfolder); });
        if (next.empty())
            break;
        levels.push_back(std::move(next));
    }
    // The last level's subtrees in parallel, each from its deepest folders up.
    const std::vector<FileNode*>& deepest = levels.back();
    ParallelTasks::run(deepest.size(), [&](std::size_t i) {
        // A folder is summed once its marked subfolders are (the second time it is met).
        std::vector<std::pair<FileNode*, bool>> pending{{deepest[i], false}};
        while (!pending.empty()) {
            auto& [folder, isExpanded] = pending.back();
            if (isExpanded) {
                resumFolder(folder);
                pending.pop_back();
                continue;
            }
            isExpanded = true;
            forEachMarkedSubfolder(folder,
                                   [&](FileNode* subfolder) { pending.emplace_back(subfolder, false); });
        }
    });
    // Then the levels above it, from the deepest up.
    for (auto level = std::next(levels.rbegin()); level != levels.rend(); ++level) {
        for (FileNode* folder : *level)
            resumFolder(folder);
    }
}

void FileTree::resumFolder(FileNode* folder) {
    quint32* places = childPlaces(folder->m_children);
    quint32* end = places + folder->m_childCount;
    quint64 size = 0;
    for (const quint32* place = places; place != end; ++place)
        size = SizeSum::add(size, nodeAt(*place)->m_size);
    folder->m_size = size;
    sortSettled(places, folder->m_childCount);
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
    for (const SettledShard& settled : m_settled) {
        const auto found =
            std::lower_bound(settled.explained.begin(), settled.explained.end(), index,
                             [](const Explained& entry, quint32 node) { return entry.node < node; });
        if (found == settled.explained.end() || found->node != index)
            continue;
        const FileNode& carrier = *nodeAt(found->countedAt);
        return SizeReason{std::nullopt, found->foldedName == 0
                                            ? carrier.path()
                                            : FilePath::join(carrier.parent()->path(),
                                                             settled.foldedNames.name(found->foldedName))};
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
