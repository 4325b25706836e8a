#include "TreeEncoder.h"

#include "ScanStreamFormat.h"
#include "model/FileNode.h"
#include "model/FileTree.h"
#include "model/SizeNoteList.h"

#include <QtEndian>

#include <algorithm>
#include <numeric>

namespace orvane {

TreeEncoder::TreeEncoder(const FileTree& tree, const SizeNoteList& list) : m_tree(tree), m_list(list) {
    if (list.isEmpty())
        return;
    quint32 lastPlace = 0;
    for (const SizeNote& note : list.notes())
        lastPlace = std::max(lastPlace, note.record);
    m_starts.assign(std::size_t(lastPlace) + 2, 0);
    for (const SizeNote& note : list.notes())
        ++m_starts[note.record + 1];
    std::partial_sum(m_starts.begin(), m_starts.end(), m_starts.begin());
    m_notes.resize(list.notes().size());
    std::vector<quint32> next(m_starts.begin(), m_starts.end() - 1);
    for (const SizeNote& note : list.notes())
        m_notes[next[note.record]++] = &note;
}

bool TreeEncoder::encodeNode(const FileNode& node, QByteArray& payload, std::size_t payloadBytes,
                             const Hand& hand) const {
    using namespace ScanStreamFormat;
    // Folders carry no notes.
    auto first = m_notes.end();
    auto last = m_notes.end();
    const quint32 place = FileTree::placeOf(node);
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
    const bool isFile = (flags & KindMask) == FileKind;
    // Before completion a file's only reason is its length.
    const std::optional<FileTree::SizeReason> reason = isFile ? m_tree.sizeReason(node) : std::nullopt;
    const bool hasLength = reason && reason->length;
    const auto linked = std::find_if(first, last, [](const SizeNote* note) { return note->foldedName == 0; });
    if (isFile && hasLength)
        flags |= HasLength;
    // A walk notes a hard-linked file by the file's own inode.
    if (isFile && linked != last)
        flags |= IsLinked;
    payload.append(char(flags));
    if (!node.isConsolidated())
        putBytes(payload, node.nameView());
    putNumber(payload, node.size());
    if (flags & HasTime)
        putDouble(payload, *modified);
    if (!node.isConsolidated())
        putNumber(payload, node.inode());
    if (node.isDirectory())
        putNumber(payload, node.children().size());
    else if (node.isConsolidated())
        putNumber(payload, quint64(node.filesStoodFor()));
    if (flags & HasLength)
        putNumber(payload, *reason->length);
    if (!node.isConsolidated())
        return true;
    for (auto entry = first; entry != last; ++entry) {
        const SizeNote& note = **entry;
        if (note.foldedName == 0)
            continue;
        payload.append(char(FoldedLinkKind));
        putNumber(payload, note.inode);
        putNumber(payload, m_list.foldedCounted(note));
        putBytes(payload, m_list.foldedName(note));
        if (payload.size() >= qsizetype(payloadBytes) && !hand(payload))
            return false;
    }
    return true;
}

bool TreeEncoder::encodeSubtree(const FileNode& subtree, std::size_t payloadBytes, const Hand& hand) const {
    struct Level {
        const FileNode* node;
        FileNode::Children children;
        std::size_t next = 0;
    };
    QByteArray payload;
    std::vector<Level> pending{{&subtree, subtree.children()}};
    while (!pending.empty()) {
        Level& level = pending.back();
        if (level.next < level.children.size()) {
            const FileNode* child = level.children[level.next++];
            // The nodes lie where the walk's threads wrote them: the next sibling's is fetched early.
            if (level.next < level.children.size())
                __builtin_prefetch(level.children[level.next]);
            pending.push_back({child, child->children()});
            continue;
        }
        if (!encodeNode(*level.node, payload, payloadBytes, hand))
            return false;
        pending.pop_back();
        if (payload.size() >= qsizetype(payloadBytes) && !hand(payload))
            return false;
    }
    return payload.isEmpty() || hand(payload);
}

void TreeEncoder::putNumber(QByteArray& payload, quint64 value) {
    do {
        const auto low = std::uint8_t(value & 0x7f);
        value >>= 7;
        payload.append(char(value != 0 ? low | 0x80 : low));
    } while (value != 0);
}

void TreeEncoder::putDouble(QByteArray& payload, double value) {
    char bytes[8];
    qToLittleEndian(value, bytes);
    payload.append(bytes, 8);
}

void TreeEncoder::putBytes(QByteArray& payload, QByteArrayView bytes) {
    putNumber(payload, quint64(bytes.size()));
    payload.append(bytes);
}

} // namespace orvane
