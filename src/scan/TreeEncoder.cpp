/*
 * Encodes a tree as node payloads, children before their folder, and passes a payload on whenever
 * it has reached the wanted size. The constructor groups the hard-link notes by the place of their
 * node, so that encodeNode() finds a node's notes without a search. encodeSubtree() walks with a
 * stack of its own and encodes a node once its children are out. The encoder goes on appending to
 * the same payload, so the hand has to empty it, and a hand that returns false ends the encoding.
 * The notes are kept as pointers and must outlive the encoder.
 */
#include "TreeEncoder.h"

#include "ScanStreamFormat.h"
#include "model/FileNode.h"
#include "model/FileTree.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <numeric>

namespace orvane {

TreeEncoder::TreeEncoder(const FileTree& tree, const HardLinkShards& notes) : m_tree(tree) {
    tree.forEachNodelessFiles([this](const FileNode& folder, qint64 count) {
        m_nodelessFiles[FileTree::placeOf(folder)] += count;
    });
    // Leaves m_starts empty, which encodeNode() takes as no notes at any place.
    if (notes.isEmpty())
        return;
    quint32 lastPlace = 0;
    std::size_t count = 0;
    notes.forEachNote([&](const HardLinkNote& note, const HardLinkShards::Part&) {
        lastPlace = std::max(lastPlace, note.record);
        ++count;
    });
    // A counting sort by place. Each count goes one slot further on, so that the running sum gives
    // where a place begins: notes at places 0, 2, 2 count as [0, 1, 0, 2] and sum to [0, 1, 1, 3].
    // Place 2 then has entries 1 and 2, and place 1 has none.
    m_starts.assign(std::size_t(lastPlace) + 2, 0);
    notes.forEachNote(
        [&](const HardLinkNote& note, const HardLinkShards::Part&) { ++m_starts[note.record + 1]; });
    std::partial_sum(m_starts.begin(), m_starts.end(), m_starts.begin());
    m_notes.resize(count);
    // The next free slot of each place, in a copy because m_starts must keep the beginnings. Notes
    // of one place stay in the order they are visited.
    std::vector<quint32> next(m_starts.begin(), m_starts.end() - 1);
    notes.forEachNote([&](const HardLinkNote& note, const HardLinkShards::Part& part) {
        m_notes[next[note.record]++] = {&note, &part};
    });
}

namespace {

// Writes one item straight into its payload: its size is bounded before it is written (its names and
// a few numbers), so room for it is made once and its numbers go in without a call each.
class ItemWriter final {
public:
    // Room after `payload`'s end for a flag byte, `nameBytes` of names and up to `numbers` numbers,
    // times and name lengths.
    ItemWriter(QByteArray& payload, qsizetype nameBytes, int numbers)
        : m_payload(payload), m_start(payload.size()) {
        // Makes room for the longest case. m_at points straight into this memory, so nothing else
        // may resize the payload while the writer lives.
        payload.resize(m_start + 1 + nameBytes + numbers * qsizetype(MaxNumberBytes));
        m_at = payload.data() + m_start;
    }
    // Cuts off the room that was not used. The payload's size is right only after this, which is
    // why the writers below sit in blocks of their own.
    ~ItemWriter() { m_payload.resize(m_at - m_payload.constData()); }
    ItemWriter(const ItemWriter&) = delete;
    ItemWriter& operator=(const ItemWriter&) = delete;

    void putByte(std::uint8_t value) { *m_at++ = char(value); }
    // Writes what the reader's number() reads: 200 becomes C8 01, and anything below 128 takes a
    // single byte.
    void putNumber(quint64 value) {
        while (value >= 0x80) {
            *m_at++ = char(std::uint8_t(value) | 0x80);
            value >>= 7;
        }
        *m_at++ = char(value);
    }
    void putDouble(double value) {
        qToLittleEndian(value, m_at);
        m_at += sizeof value;
    }
    void putBytes(QByteArrayView bytes) {
        putNumber(quint64(bytes.size()));
        std::memcpy(m_at, bytes.data(), std::size_t(bytes.size()));
        m_at += bytes.size();
    }

private:
    // 64 bits at seven a byte need ten bytes; the eight of a time fit in that too.
    static constexpr int MaxNumberBytes = 10;
    QByteArray& m_payload;
    const qsizetype m_start;
    char* m_at;
};

bool isWrittenBefore(const FileNode* a, const FileNode* b) {
    return FileTree::placeOf(*a) < FileTree::placeOf(*b);
}

// A folder's children in the order they were written: the reader writes them in that order too, so
// that files of equal size keep their walk order once hard links are settled.
std::vector<const FileNode*> inWrittenOrder(const FileNode& folder) {
    const FileNode::Children children = folder.children();
    std::vector<const FileNode*> written(children.begin(), children.end());
    std::sort(written.begin(), written.end(), isWrittenBefore);
    return written;
}

} // namespace

// Writes one node whole, then, for an "other files" node, the links folded into it. `written` must
// hold the node's children in the order they were encoded, since the reader finds them by their
// places in it.
bool TreeEncoder::encodeNode(const FileNode& node, const std::vector<const FileNode*>& written,
                             QByteArray& payload, std::size_t payloadBytes, const Hand& hand) const {
    using namespace ScanStreamFormat;
    // Folders carry no notes.
    auto first = m_notes.end();
    auto last = m_notes.end();
    const quint32 place = FileTree::placeOf(node);
    // m_starts ends just after the last place with a note, so a later place has none to look up.
    if (!node.isDirectory() && std::size_t(place) + 1 < m_starts.size()) {
        first = m_notes.begin() + m_starts[place];
        last = m_notes.begin() + m_starts[place + 1];
    }
    const std::optional<double> modified = node.lastModified();
    std::uint8_t flags = node.isDirectory()      ? DirectoryKind
                         : node.isConsolidated() ? ConsolidatedKind
                                                 : FileKind;
    if (modified && !node.isConsolidated())
        flags |= HasTime;
    if (node.isRestricted())
        flags |= IsRestricted;
    const std::span<const quint32> walkRanks = m_tree.walkRanks(node);
    if (!walkRanks.empty())
        flags |= HasWalkRanks;
    const bool isFile = (flags & KindMask) == FileKind;
    // Before completion a file's only reason is its length.
    const std::optional<FileTree::SizeReason> reason = isFile ? m_tree.sizeReason(node) : std::nullopt;
    const bool hasLength = reason && reason->length;
    // A note without a folded name is about the file itself; the others stand for links folded
    // into an "other files" node.
    const auto linked =
        std::find_if(first, last, [](const Noted& noted) { return noted.note->foldedName == 0; });
    if (isFile && hasLength)
        flags |= HasLength;
    // A walk notes a hard-linked file by the file's own inode.
    if (isFile && linked != last)
        flags |= IsLinked;
    {
        const QByteArrayView name = node.isConsolidated() ? QByteArrayView() : node.nameView();
        // Five is the most that any kind needs: name length, size, time and inode, then a folder's
        // child count or a file's length, never both.
        ItemWriter item(payload, name.size(), 5);
        item.putByte(flags);
        if (!node.isConsolidated())
            item.putBytes(name);
        item.putNumber(node.size());
        if (flags & HasTime)
            item.putDouble(*modified);
        if (!node.isConsolidated())
            item.putNumber(node.inode());
        if (node.isDirectory())
            item.putNumber(node.children().size());
        else if (node.isConsolidated())
            item.putNumber(quint64(node.filesStoodFor()));
        if (flags & HasLength)
            item.putNumber(*reason->length);
    }
    if (node.isDirectory()) {
        const FileNode::Children children = node.children();
        // One number for each child and each rank, and one for the count of files without a node.
        // The payload is not handed on before this, as the reader wants a node complete in one
        // record.
        ItemWriter item(payload, 0, int(children.size() + walkRanks.size()) + 1);
        // Children come largest first, `written` is sorted by place: children [b, a] with written
        // [a, b] give 1, 0. The search must use the same comparison as the sort.
        for (const FileNode* child : children)
            item.putNumber(quint64(std::lower_bound(written.begin(), written.end(), child, isWrittenBefore) -
                                   written.begin()));
        const auto nodeless = m_nodelessFiles.find(place);
        item.putNumber(nodeless == m_nodelessFiles.end() ? 0 : quint64(nodeless->second));
        for (const quint32 rank : walkRanks)
            item.putNumber(rank);
    }
    if (!node.isConsolidated())
        return true;
    for (auto entry = first; entry != last; ++entry) {
        const HardLinkNote& note = *entry->note;
        if (note.foldedName == 0)
            continue;
        {
            const QByteArrayView name = entry->part->foldedName(note);
            ItemWriter item(payload, name.size(), 3);
            item.putByte(FoldedLinkKind);
            item.putNumber(note.inode);
            item.putNumber(entry->part->foldedCounted(note));
            item.putBytes(name);
        }
        // A payload may be handed on between two links, as the reader keeps the room left in their
        // node from one record to the next.
        if (payload.size() >= qsizetype(payloadBytes) && !hand(payload))
            return false;
    }
    return true;
}

// A folder on the stack waits until `next` has passed all its children. With f written before d,
// and g inside d, the nodes go out as f, g, d, then the subtree's root.
bool TreeEncoder::encodeSubtree(const FileNode& subtree, std::size_t payloadBytes, const Hand& hand) const {
    struct Level {
        const FileNode* node;
        std::vector<const FileNode*> children;
        std::size_t next = 0;
    };
    QByteArray payload;
    std::vector<Level> pending{{&subtree, inWrittenOrder(subtree)}};
    while (!pending.empty()) {
        Level& level = pending.back();
        if (level.next < level.children.size()) {
            const FileNode* child = level.children[level.next++];
            // The nodes lie where the walk's threads wrote them: the next sibling's is fetched early.
            if (level.next < level.children.size())
                __builtin_prefetch(level.children[level.next]);
            // This may move the stack's memory and leave `level` dangling, so the loop starts over
            // at once.
            pending.push_back({child, inWrittenOrder(*child)});
            continue;
        }
        if (!encodeNode(*level.node, level.children, payload, payloadBytes, hand))
            return false;
        pending.pop_back();
        // Checked after a whole node, so a payload can run past the wanted size by what the last
        // node took.
        if (payload.size() >= qsizetype(payloadBytes) && !hand(payload))
            return false;
    }
    // Hands on what is left below the wanted size; an empty payload is not sent.
    return payload.isEmpty() || hand(payload);
}

// The temporary writer is destroyed at the end of the statement, which trims the payload to the
// bytes written.
void TreeEncoder::putNumber(QByteArray& payload, quint64 value) {
    ItemWriter(payload, 0, 1).putNumber(value);
}

void TreeEncoder::putDouble(QByteArray& payload, double value) {
    ItemWriter(payload, 0, 1).putDouble(value);
}

void TreeEncoder::putBytes(QByteArray& payload, QByteArrayView bytes) {
    ItemWriter(payload, bytes.size(), 1).putBytes(bytes);
}

} // namespace orvane
