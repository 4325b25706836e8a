#include "DirectoryContents.h"

#include "model/FilePath.h"

#include <QFile>
#include <QLocale>

#include <algorithm>

namespace orvane {

namespace {

constexpr QByteArrayView ConsolidatedSuffix = "/__consolidated__";

// A reserved place has no path until its record arrives.
bool isEmptyPlace(const TransferNode& record) {
    return record.path.isEmpty();
}

TransferNode entryRecord(const QByteArray& directoryPath, QByteArrayView name, quint64 size) {
    QByteArray path = FilePath::join(directoryPath, name);
    QByteArray ownName = DirectoryContents::nameWithin(path, name);
    return TransferNode(std::move(ownName), std::move(path), false, size);
}

} // namespace

QByteArray DirectoryContents::nameWithin(const QByteArray& path, QByteArrayView name) {
    if (!path.endsWith(name) || name.isEmpty())
        return name.toByteArray();
    // A second reference to the path's buffer, narrowed to its tail. The tail ends where the path
    // does, so it is terminated like any QByteArray; writing to either copy detaches it first.
    QByteArray tail = path;
    QByteArray::DataPointer& data = tail.data_ptr();
    data.setBegin(data.data() + (path.size() - name.size()));
    data.size = name.size();
    return tail;
}

void DirectoryContents::addFile(const QByteArray& directoryPath, QByteArrayView name, quint64 size,
                                double modified) {
    if (m_recordCount < MaxRecords) {
        m_children.push_back(entryRecord(directoryPath, name, size));
        m_children.back().lastModified = modified;
        ++m_recordCount;
    } else {
        m_otherFilesSize += size;
        ++m_otherFilesCount;
    }
}

void DirectoryContents::addSymlink(const QByteArray& directoryPath, QByteArrayView name) {
    m_children.push_back(entryRecord(directoryPath, name, 0));
    ++m_recordCount;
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
