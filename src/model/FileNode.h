#pragma once

#include "FileNodePtr.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QUuid>

#include <compare>
#include <cstddef>
#include <iterator>
#include <optional>

namespace orvane {

class FileTree;

// One node of a scanned size tree, held in one of its FileTree's chunks with its name (no vtable, no heap
// block of its own): equality is identity. Only the colour fields change once the tree is complete,
// announced by the tree's notifier.
class FileNode final {
public:
    class Children;

    FileNode(const FileNode&) = delete;
    FileNode& operator=(const FileNode&) = delete;

    // Unique among the nodes of every tree: made from the tree's identifier and the node's place.
    QUuid id() const;
    // The name as the file system gave it (raw bytes; "N other files" for the consolidated node).
    QByteArrayView nameView() const { return {chunkBase() + m_nameOffset, qsizetype(m_nameLength)}; }
    QByteArray name() const { return nameView().toByteArray(); }
    // The shown form of the name and the path (DisplayName); file operations use name() or path().
    QString displayName() const;
    // The absolute path as raw bytes, rebuilt from the parent chain (the root's is stored; the
    // consolidated node's is its directory's path + "/__consolidated__").
    QByteArray path() const;
    QString displayPath() const;

    bool isDirectory() const { return m_isDirectory; }
    quint64 size() const { return m_size; }
    // Largest first once the tree is complete.
    Children children() const;
    FileNode* parent() const;
    // The child of this node that is `node` or holds it, when `node` lies below this node; else null.
    const FileNode* childToward(const FileNode& node) const;
    bool isConsolidated() const { return m_isConsolidated; }
    bool isRestricted() const { return m_isRestricted; }
    std::optional<double> lastModified() const;
    // The inode the walk saw (its device is the tree's); 0 when unknown, as for a consolidated node.
    quint64 inode() const;

    // Whether the three components below are assigned (TreemapStyle::assignedColor makes the colour).
    bool hasAssignedColor() const { return m_hasAssignedColor; }
    // Held in 16 bits each, about as finely as a QColor holds them: the hue (in (-1, 1) turns) in
    // steps of 1/32768 of a turn, saturation and brightness in steps of 1/65535.
    double assignedHue() const { return m_assignedHue * (1 / HueSteps); }
    double assignedSaturation() const { return m_assignedSaturation * (1 / ShadeSteps); }
    double assignedBrightness() const { return m_assignedBrightness * (1 / ShadeSteps); }
    void setHasAssignedColor(bool hasColor);
    void setAssignedHue(double hue);
    void setAssignedSaturation(double saturation);
    void setAssignedBrightness(double brightness);

    // The files in the subtree: a consolidated node counts the files it stands for, any other
    // non-directory node 1. Walks the subtree on every call, except at the tree's root, whose counts
    // are taken when the tree is completed.
    qint64 fileCount() const;
    // The files this node itself stands for: for a directory those of its own that no node stands for
    // (FileTree::nodelessFiles), the folded files for a consolidated
    // node, 1 for any other.
    qint64 filesStoodFor() const;
    // Directory nodes in the subtree, this one included. Walks the subtree as fileCount() does.
    qint64 directoryCount() const;

    // Orders children largest first throughout the subtree; equal sizes keep their order.
    void sortBySize();

    FileTree& tree() const { return **reinterpret_cast<FileTree* const*>(chunkBase()); }
    // A handle that keeps this node's tree alive.
    FileNodePtr shared();

    // Nodes live in chunks of this many bytes, each aligned to its size and starting with a header
    // whose first member is the tree: a node finds its tree and its name from its own address.
    static constexpr std::size_t ChunkBytes = 256 * 1024;
    // Longer names are cut; no file system here allows names longer than 255 bytes.
    static constexpr qsizetype MaxNameLength = (1 << 14) - 1;

private:
    friend class ChunkArena;
    friend class FileTree;
    friend class HardLinkSettlement;
    friend class TreeWriter;
    FileNode() = default;
    void notifyChanged();
    template <typename Node, typename Visit> static void forEachInSubtree(Node* root, Visit visit);
    const char* chunkBase() const {
        return reinterpret_cast<const char*>(reinterpret_cast<quintptr>(this) & ~quintptr(ChunkBytes - 1));
    }

    // A name's place in its chunk and its length share one word.
    static constexpr int NameOffsetBits = 18;
    static constexpr int NameLengthBits = 14;
    static_assert(NameOffsetBits + NameLengthBits == 32);
    static_assert(ChunkBytes <= std::size_t(1) << NameOffsetBits, "a name's offset must reach a whole chunk");
    static_assert(MaxNameLength < qsizetype(1) << NameLengthBits);

    static constexpr double HueSteps = 32768;
    static constexpr double ShadeSteps = 65535;
    static qint16 hueStep(double hue);
    static quint16 shadeStep(double shade);

    // Where a folder's child places lie (ChunkArena::childPlaces), and how many.
    struct ChildList {
        quint32 place;
        quint32 count;
    };
    ChildList childList() const {
        Q_ASSERT(m_isDirectory);
        return m_words.childList;
    }
    // Whether a folder's child places are followed by as many ranks (m_hasWalkRanks).
    bool hasWalkRanks() const {
        Q_ASSERT(m_isDirectory);
        return m_hasWalkRanks;
    }
    quint32 foldedFiles() const {
        Q_ASSERT(m_isConsolidated);
        return m_words.foldedFiles;
    }
    // For a file that occupies less than its length, the length; else 0.
    quint64 lengthBeyondSize() const {
        Q_ASSERT(isPlainFile());
        return m_hasLengthBeyondSize ? m_words.length : 0;
    }
    bool isPlainFile() const { return !m_isDirectory && !m_isConsolidated; }
    // A node whose words hold something other than its inode keeps the inode in the eight bytes before
    // its name.
    bool keepsInodeBeforeName() const { return m_isDirectory || m_hasLengthBeyondSize; }

    // Largest first, so that nothing is lost to padding; the flags share one byte.
    quint64 m_size = 0;
    double m_lastModified = 0; // meaningful only with m_hasLastModified
    // Two words whose meaning follows from the node's kind: written once with it, read through the
    // accessors above, which check the kind.
    union Words {
        ChildList childList; // a folder
        quint32 foldedFiles; // a consolidated node: the files it stands for (0 when not counted)
        quint64 inode;       // any other file
        quint64 length;      // a file with m_hasLengthBeyondSize
    } m_words{};
    quint32 m_parent = 0xffffffff; // the parent's place in the tree (FileTree::nodeAt), none for the root
    // The name lies in the node's own chunk, from this offset on.
    quint32 m_nameOffset : NameOffsetBits = 0;
    quint32 m_nameLength : NameLengthBits = 0;
    qint16 m_assignedHue = 0;
    quint16 m_assignedSaturation = 0;
    quint16 m_assignedBrightness = quint16(0.55 * ShadeSteps + 0.5);
    bool m_isDirectory : 1 = false;
    bool m_isConsolidated : 1 = false;
    bool m_isRestricted : 1 = false;
    bool m_hasLastModified : 1 = false;
    bool m_hasAssignedColor : 1 = false;
    bool m_hasLengthBeyondSize : 1 = false;
    // Written by a walk for a folder that was dropped afterwards: in a chunk, but in no tree.
    bool m_isDetached : 1 = false;
    // A folder whose child list is followed by each child's rank in walk order: one with hard-linked
    // files at or below it, whose equal sizes may need that order again once the links are settled.
    bool m_hasWalkRanks : 1 = false;
};

// A million-node tree holds a million of these: a node that grows costs every big scan. Where the
// bytes go: 8 size, 8 time, 8 the two words (child list, folded files, inode or length), 4 each parent
// and name place and length, 3 x 2 colour components, 1 flags. The tree and the name's address follow
// from the chunk; a file's inode lies in its words, a folder's beside its name.
static_assert(sizeof(FileNode) <= 40, "FileNode has grown");
// The longest name and the inode before it fit in a fresh chunk, beside the chunk's header and the node.
static_assert(2 * sizeof(FileNode) + sizeof(quint64) + FileNode::MaxNameLength <= FileNode::ChunkBytes,
              "a longest name must fit in a chunk");

// The children of a node: their places, read as nodes through the tree's chunk table.
class FileNode::Children final {
public:
    class iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = FileNode*;
        using difference_type = std::ptrdiff_t;
        using reference = FileNode*;
        using pointer = void;

        iterator() = default;
        iterator(const quint32* place, FileNode* const* chunks) : m_place(place), m_chunks(chunks) {}
        FileNode* operator*() const { return nodeAt(m_chunks, *m_place); }
        FileNode* operator[](difference_type i) const { return nodeAt(m_chunks, m_place[i]); }
        iterator& operator++() { return ++m_place, *this; }
        iterator operator++(int) { return {m_place++, m_chunks}; }
        iterator& operator--() { return --m_place, *this; }
        iterator operator--(int) { return {m_place--, m_chunks}; }
        iterator& operator+=(difference_type n) { return m_place += n, *this; }
        iterator& operator-=(difference_type n) { return m_place -= n, *this; }
        friend iterator operator+(iterator it, difference_type n) { return it += n; }
        friend iterator operator+(difference_type n, iterator it) { return it += n; }
        friend iterator operator-(iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(iterator a, iterator b) { return a.m_place - b.m_place; }
        friend bool operator==(iterator a, iterator b) { return a.m_place == b.m_place; }
        friend auto operator<=>(iterator a, iterator b) { return a.m_place <=> b.m_place; }

    private:
        const quint32* m_place = nullptr;
        FileNode* const* m_chunks = nullptr;
    };
    using reverse_iterator = std::reverse_iterator<iterator>;

    Children() = default;
    Children(const quint32* places, std::size_t count, FileNode* const* chunks)
        : m_places(places), m_count(count), m_chunks(chunks) {}

    iterator begin() const { return {m_places, m_chunks}; }
    iterator end() const { return {m_places + m_count, m_chunks}; }
    reverse_iterator rbegin() const { return reverse_iterator(end()); }
    reverse_iterator rend() const { return reverse_iterator(begin()); }
    std::size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    FileNode* operator[](std::size_t i) const { return nodeAt(m_chunks, m_places[i]); }
    FileNode* front() const { return (*this)[0]; }
    FileNode* back() const { return (*this)[m_count - 1]; }

    // The node at `place` of the tree whose chunk table is `chunks`.
    static FileNode* nodeAt(FileNode* const* chunks, quint32 place) {
        return chunks[place >> PlaceBits] + (place & ((1u << PlaceBits) - 1));
    }
    // A place's low bits number the node slots of a chunk.
    static constexpr int PlaceBits = 13;
    static_assert(FileNode::ChunkBytes / sizeof(FileNode) <= (1u << PlaceBits));

private:
    const quint32* m_places = nullptr;
    std::size_t m_count = 0;
    FileNode* const* m_chunks = nullptr;
};

} // namespace orvane
