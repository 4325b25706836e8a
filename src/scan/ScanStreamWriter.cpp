#include "ScanStreamWriter.h"

#include "ScanEvent.h"
#include "ScanStreamFormat.h"
#include "model/FileNode.h"
#include "model/FileTree.h"
#include "model/SizeNoteList.h"

#include <QtEndian>

#include <algorithm>
#include <variant>
#include <vector>

namespace orvane {

namespace {

template <typename... Handlers> struct Overloaded : Handlers... { using Handlers::operator()...; };

} // namespace

ScanStreamWriter::ScanStreamWriter(Sink sink) : m_sink(std::move(sink)) {}

bool ScanStreamWriter::writeHeader() {
    QByteArray header = ScanStreamFormat::Magic.toByteArray();
    header.append(char(ScanStreamFormat::Version));
    m_isOpen = m_isOpen && m_sink(header);
    return m_isOpen;
}

bool ScanStreamWriter::write(const ScanEvent& event) {
    using ScanStreamFormat::Record;
    const auto progress = [&](const ScanEvent::Progress& progress) {
        putNumber(quint64(std::max<qint64>(progress.scannedCount, 0)));
        m_payload.append(progress.currentPath);
        return sendRecord(std::uint8_t(Record::Progress));
    };
    const auto error = [&](const ScanEvent::Error& error) {
        putBytes(error.path);
        m_payload.append(error.message.toUtf8());
        return sendRecord(std::uint8_t(Record::Error));
    };
    const auto cancelled = [&](const ScanEvent::Cancelled&) {
        return sendRecord(std::uint8_t(Record::Cancelled));
    };
    const auto completed = [&](const ScanEvent::Completed& completed) {
        m_payload.append(completed.rootPath);
        if (!sendRecord(std::uint8_t(Record::Tree)) || !writeTree(*completed.root, completed.notes))
            return false;
        putDouble(completed.duration);
        putNumber(quint64(std::max<qint64>(completed.itemCount, 0)));
        return sendRecord(std::uint8_t(Record::Completed));
    };
    return std::visit(Overloaded{progress, error, cancelled, completed}, event.value);
}

bool ScanStreamWriter::writeTree(const FileNode& root, const SizeNoteList& list) {
    using namespace ScanStreamFormat;
    // The notes by the node they belong to.
    std::vector<const SizeNote*> notes;
    for (const SizeNote& note : list.notes())
        notes.push_back(&note);
    std::sort(notes.begin(), notes.end(),
              [](const SizeNote* a, const SizeNote* b) { return a->record < b->record; });
    const auto notesOf = [&](const FileNode& node) {
        const quint32 place = FileTree::placeOf(node);
        const auto first =
            std::lower_bound(notes.begin(), notes.end(), place,
                             [](const SizeNote* note, quint32 at) { return note->record < at; });
        const auto last = std::upper_bound(
            first, notes.end(), place, [](quint32 at, const SizeNote* note) { return at < note->record; });
        return std::pair(first, last);
    };
    const FileTree& tree = root.tree();

    const auto putNode = [&](const FileNode& node) {
        const auto [first, last] = notesOf(node);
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
        const std::optional<FileTree::SizeReason> reason = isFile ? tree.sizeReason(node) : std::nullopt;
        const bool hasLength = reason && reason->length;
        const auto linked =
            std::find_if(first, last, [](const SizeNote* note) { return note->foldedName == 0; });
        if (isFile && hasLength)
            flags |= HasLength;
        if (isFile && linked != last)
            flags |= HasInode;
        m_payload.append(char(flags));
        if (!node.isConsolidated())
            putBytes(node.nameView());
        putNumber(node.size());
        if (flags & HasTime)
            putDouble(*modified);
        if (node.isDirectory())
            putNumber(node.children().size());
        else if (node.isConsolidated())
            putNumber(quint64(node.filesStoodFor()));
        if (flags & HasLength)
            putNumber(*reason->length);
        if (flags & HasInode)
            putNumber((*linked)->inode);
        if (node.isConsolidated()) {
            for (auto note = first; note != last; ++note) {
                if ((*note)->foldedName == 0)
                    continue;
                m_payload.append(char(FoldedLinkKind));
                putNumber((*note)->inode);
                putNumber(list.foldedCounted(**note));
                putBytes(list.foldedName(**note));
            }
        }
    };

    // Children first, without recursion: a chain of folders is as deep as the tree.
    std::vector<std::pair<const FileNode*, std::size_t>> pending{{&root, 0}};
    while (!pending.empty()) {
        auto& [node, next] = pending.back();
        if (next < node->children().size()) {
            pending.emplace_back(node->children()[next++], 0);
            continue;
        }
        putNode(*node);
        pending.pop_back();
        if (m_payload.size() >= qsizetype(NodesRecordBytes) && !sendRecord(std::uint8_t(Record::Nodes)))
            return false;
    }
    return m_payload.isEmpty() || sendRecord(std::uint8_t(Record::Nodes));
}

bool ScanStreamWriter::sendRecord(std::uint8_t kind) {
    QByteArray record(5, Qt::Uninitialized);
    qToLittleEndian(quint32(m_payload.size() + 1), record.data());
    record[4] = char(kind);
    record.append(m_payload);
    m_payload.clear();
    m_isOpen = m_isOpen && m_sink(record);
    return m_isOpen;
}

void ScanStreamWriter::putNumber(quint64 value) {
    do {
        const auto low = std::uint8_t(value & 0x7f);
        value >>= 7;
        m_payload.append(char(value != 0 ? low | 0x80 : low));
    } while (value != 0);
}

void ScanStreamWriter::putDouble(double value) {
    char bytes[8];
    qToLittleEndian(value, bytes);
    m_payload.append(bytes, 8);
}

void ScanStreamWriter::putBytes(QByteArrayView bytes) {
    putNumber(quint64(bytes.size()));
    m_payload.append(bytes);
}

} // namespace orvane
