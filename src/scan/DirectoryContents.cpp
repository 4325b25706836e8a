#include "DirectoryContents.h"

#include <QFile>
#include <QLocale>

#include <algorithm>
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

void DirectoryContents::addFile(QByteArrayView name, quint64 size, double modified) {
    if (m_recordCount < MaxRecords) {
        TransferNode& record = addRecord(name);
        record.size = size;
        record.lastModified = modified;
    } else {
        m_otherFilesSize += size;
        ++m_otherFilesCount;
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
                                       const QLocale& locale) && {
    if (!m_pendingNames.empty())
        writeNames();
    std::vector<TransferNode> children = std::move(m_children);
    if (m_hasDroppedPlaces)
        std::erase_if(children, isEmptyPlace);
    // Extra files that are all empty leave no record.
    if (m_otherFilesSize != 0) {
        const QString consolidatedName = locale.toString(m_otherFilesCount) + QStringLiteral(" other files");
        children.emplace_back(QFile::encodeName(consolidatedName), QByteArray(), false, m_otherFilesSize)
            .isConsolidated = true;
    }
    // The list stays as long as the tree: its spare capacity would cost a quarter of it.
    children.shrink_to_fit();
    quint64 size = 0;
    for (const TransferNode& child : children)
        size += child.size;
    std::stable_sort(children.begin(), children.end(),
                     [](const TransferNode& a, const TransferNode& b) { return a.size > b.size; });
    TransferNode record(name.toByteArray(), QByteArray(), true, size, std::move(children));
    record.isRestricted = isRestricted;
    record.lastModified = modified;
    return record;
}

} // namespace orvane
