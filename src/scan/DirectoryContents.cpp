#include "DirectoryContents.h"

#include <QFile>
#include <QLocale>

#include <algorithm>
#include <cstring>

namespace orvane {

namespace {

constexpr QByteArrayView ConsolidatedSuffix = "/__consolidated__";

// A reserved place has no path until its record arrives.
bool isEmptyPlace(const TransferNode& record) {
    return record.path.isEmpty();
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

QByteArray DirectoryContents::nameWithin(const QByteArray& path, QByteArrayView name) {
    if (!path.endsWith(name) || name.isEmpty())
        return name.toByteArray();
    // The tail ends where the path does, so it is terminated like the path.
    return sliceOf(path, path.size() - name.size(), name.size());
}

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
    m_names.append(name);
    ++m_recordCount;
    return m_children.emplace_back();
}

void DirectoryContents::writePaths(const QByteArray& path) {
    // Each path is the directory's path, "/", the name, and a 0 byte that ends it.
    const bool hasSlash = path.endsWith('/');
    const qsizetype prefix = path.size() + (hasSlash ? 0 : 1);
    qsizetype total = 0;
    for (const PendingName& pending : m_pendingNames)
        total += prefix + pending.length + 1;
    QByteArray buffer(total, Qt::Uninitialized);
    char* const start = buffer.data();
    char* out = start;
    for (const PendingName& pending : m_pendingNames) {
        const qsizetype offset = out - start;
        std::memcpy(out, path.constData(), std::size_t(path.size()));
        out += path.size();
        if (!hasSlash)
            *out++ = '/';
        std::memcpy(out, m_names.constData() + pending.offset, std::size_t(pending.length));
        out += pending.length;
        *out++ = '\0';
        TransferNode& record = m_children[pending.record];
        record.path = sliceOf(buffer, offset, prefix + pending.length);
        record.name = sliceOf(buffer, offset + prefix, pending.length);
    }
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

TransferNode DirectoryContents::finish(QByteArray path, QByteArrayView name, bool isRestricted,
                                       double modified, const QLocale& locale) && {
    if (!m_pendingNames.empty())
        writePaths(path);
    std::vector<TransferNode> children = std::move(m_children);
    if (m_hasDroppedPlaces)
        std::erase_if(children, isEmptyPlace);
    // Extra files that are all empty leave no record.
    if (m_otherFilesSize != 0) {
        const QString consolidatedName = locale.toString(m_otherFilesCount) + QStringLiteral(" other files");
        children.emplace_back(QFile::encodeName(consolidatedName),
                              QByteArray(path).append(ConsolidatedSuffix), false, m_otherFilesSize);
    }
    // The list stays as long as the tree: its spare capacity would cost a quarter of it.
    children.shrink_to_fit();
    quint64 size = 0;
    for (const TransferNode& child : children)
        size += child.size;
    std::stable_sort(children.begin(), children.end(),
                     [](const TransferNode& a, const TransferNode& b) { return a.size > b.size; });
    QByteArray ownName = nameWithin(path, name);
    TransferNode record(std::move(ownName), std::move(path), true, size, std::move(children));
    record.isRestricted = isRestricted;
    record.lastModified = modified;
    return record;
}

} // namespace orvane
