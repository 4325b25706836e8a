#include "DirectoryContents.h"

#include "SizeNotes.h"

#include <QFile>
#include <QLocale>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace orvane {

namespace {

// A reserved place has no name until its record arrives.
bool isEmptyPlace(const TransferNode& record) {
    return record.name.isEmpty();
}

// `length` bytes of `buffer` from `offset` on, sharing the buffer; they must be followed by a 0 byte.
// Writing to either copy detaches it first.
QByteArray sliceOf(const QByteArray& buffer, qsizetype offset, qsizetype length) {
    QByteArray slice = buffer;
    QByteArray::DataPointer& data = slice.data_ptr();
    data.setBegin(data.data() + offset);
    data.size = length;
    return slice;
}

} // namespace

void DirectoryContents::addFile(QByteArrayView name, quint64 length, quint64 counted, double modified,
                                quint64 linkedInode) {
    const bool isNoted = counted < length || linkedInode != 0;
    quint32 tag = 0;
    if (m_recordCount < MaxRecords) {
        TransferNode& record = addRecord(name);
        record.size = counted;
        record.lastModified = modified;
        if (isNoted)
            tag = record.tag = ++m_tags;
    } else {
        m_otherFilesSize += counted;
        ++m_otherFilesCount;
        if (isNoted)
            tag = m_consolidatedTag = m_consolidatedTag ? m_consolidatedTag : ++m_tags;
    }
    if (isNoted) {
        const bool isFolded = tag == m_consolidatedTag;
        m_notes.add({length, counted, linkedInode, tag}, isFolded ? name : QByteArrayView());
    }
}

void DirectoryContents::addSymlink(QByteArrayView name) {
    addRecord(name);
}

TransferNode& DirectoryContents::addRecord(QByteArrayView name) {
    m_pendingNames.push_back({m_children.size(), m_names.size(), name.size()});
    m_names.append(name).append('\0');
    ++m_recordCount;
    return m_children.emplace_back();
}

void DirectoryContents::writeNames() {
    // The names stay where they were gathered, each followed by the 0 byte that ends it.
    m_names.squeeze();
    for (const PendingName& pending : m_pendingNames)
        m_children[pending.record].name = sliceOf(m_names, pending.offset, pending.length);
    m_pendingNames.clear();
    m_names.clear();
}

void DirectoryContents::addDirectory(TransferNode&& record) {
    m_children.push_back(std::move(record));
}

std::size_t DirectoryContents::reserveDirectory() {
    m_children.emplace_back().isDirectory = true;
    return m_children.size() - 1;
}

void DirectoryContents::fillDirectory(std::size_t place, std::optional<TransferNode> record) {
    if (record)
        m_children[place] = std::move(*record);
    else
        m_hasDroppedPlaces = true;
}

TransferNode DirectoryContents::finish(QByteArrayView name, bool isRestricted, double modified,
                                       const QLocale& locale, SizeNotes* notes) && {
    if (!m_pendingNames.empty())
        writeNames();
    std::vector<TransferNode> children = std::move(m_children);
    if (m_hasDroppedPlaces)
        std::erase_if(children, isEmptyPlace);
    // Extra files that count nothing leave no record, and their notes nothing to refer to.
    if (m_otherFilesSize != 0) {
        const QString consolidatedName = locale.toString(m_otherFilesCount) + QStringLiteral(" other files");
        TransferNode& consolidated =
            children.emplace_back(QFile::encodeName(consolidatedName), false, m_otherFilesSize);
        consolidated.isConsolidated = true;
        consolidated.foldedFiles = quint32(std::min<qint64>(m_otherFilesCount, UINT32_MAX));
        consolidated.tag = m_consolidatedTag;
    } else if (m_consolidatedTag) {
        std::erase_if(m_notes.notes(),
                      [&](const SizeNote& note) { return note.record == m_consolidatedTag; });
    }
    // Tags count from 1 within this directory until the scan's notes take them.
    const quint32 offset = notes && !m_notes.isEmpty() ? notes->add(std::move(m_notes), m_tags) : 0;
    for (TransferNode& child : children) {
        if (!child.isDirectory && child.tag)
            child.tag = notes ? child.tag + offset : 0;
    }
    // The list stays as long as the tree: its spare capacity would cost a quarter of it.
    children.shrink_to_fit();
    quint64 size = 0;
    for (const TransferNode& child : children)
        size += child.size;
    std::stable_sort(children.begin(), children.end(),
                     [](const TransferNode& a, const TransferNode& b) { return a.size > b.size; });
    TransferNode record(name.toByteArray(), true, size, std::move(children));
    record.isRestricted = isRestricted;
    record.lastModified = modified;
    return record;
}

} // namespace orvane
