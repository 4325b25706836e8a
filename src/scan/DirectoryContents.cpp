#include "DirectoryContents.h"

#include "model/FileTree.h"
#include "model/HardLinkShards.h"
#include "model/SizeSum.h"
#include "model/TreeWriter.h"

#include <QFile>
#include <QLocale>

#include <algorithm>
#include <numeric>

namespace orvane {

void DirectoryContents::addFile(QByteArrayView name, quint64 length, quint64 counted,
                                OptionalSeconds modified, quint64 linkedInode, quint64 inode) {
    if (m_recordCount < MaxRecords) {
        Child& record = addRecord(name);
        record.size = counted;
        record.length = length;
        record.inode = inode;
        record.modified = modified;
        if (linkedInode != 0) {
            record.tag = ++m_tags;
            m_notes.add({linkedInode, record.tag});
        }
        return;
    }
    m_otherFilesSize = SizeSum::add(m_otherFilesSize, counted);
    ++m_otherFilesCount;
    // Only a link of data reached elsewhere too has something to settle: folded files show no length.
    if (linkedInode != 0) {
        m_consolidatedTag = m_consolidatedTag ? m_consolidatedTag : ++m_tags;
        m_notes.add({linkedInode, m_consolidatedTag}, name, counted);
    }
}

void DirectoryContents::addSymlink(QByteArrayView name, quint64 inode) {
    addRecord(name).inode = inode;
}

DirectoryContents::Child& DirectoryContents::addRecord(QByteArrayView name) {
    Child& record = m_children.emplace_back();
    record.nameOffset = m_names.size();
    record.nameLength = name.size();
    m_names.append(name);
    ++m_recordCount;
    return record;
}

void DirectoryContents::addDirectory(FileNode* node) {
    m_children.push_back({.directory = node, .isDirectory = true});
}

std::size_t DirectoryContents::reserveDirectory() {
    m_children.push_back({.isDirectory = true});
    return m_children.size() - 1;
}

void DirectoryContents::fillDirectory(std::size_t place, FileNode* node) {
    if (m_isWritten)
        m_nodes[place] = node;
    else
        m_children[place].directory = node;
}

void DirectoryContents::writeEntries(TreeWriter& writer, const QLocale& locale, HardLinkShards* notes) {
    if (m_isWritten)
        return;
    m_isWritten = true;
    m_nodes.reserve(m_children.size() + 1);
    // The place of the node written for each tag (most folders have none).
    std::vector<quint32> placeOfTag(m_tags == 0 ? 0 : m_tags + 1);
    for (const Child& child : m_children) {
        FileNode* node = child.directory;
        if (!child.isDirectory) {
            node = writer.addFile(QByteArrayView(m_names).sliced(child.nameOffset, child.nameLength),
                                  child.size, child.modified, child.length, child.inode);
            if (child.tag != 0)
                placeOfTag[child.tag] = FileTree::placeOf(*node);
        }
        m_nodes.push_back(node);
    }
    // Extra files that count nothing leave no node, and their notes nothing to refer to.
    if (m_otherFilesSize != 0) {
        const QString consolidatedName = locale.toString(m_otherFilesCount) + QStringLiteral(" other files");
        FileNode* consolidated =
            writer.addConsolidated(QFile::encodeName(consolidatedName), m_otherFilesSize,
                                   quint32(std::min<qint64>(m_otherFilesCount, UINT32_MAX)));
        m_nodes.push_back(consolidated);
        if (m_consolidatedTag != 0)
            placeOfTag[m_consolidatedTag] = FileTree::placeOf(*consolidated);
    } else if (m_consolidatedTag) {
        std::erase_if(m_notes.notes(),
                      [&](const HardLinkNote& note) { return note.record == m_consolidatedTag; });
    }
    for (HardLinkNote& note : m_notes.notes())
        note.record = placeOfTag[note.record];
    m_hasLinks = !m_notes.isEmpty();
    if (notes && !m_notes.isEmpty())
        notes->add(m_notes);
    // What was gathered is written: its memory goes now, not when whoever holds these contents lets
    // go of them (a walker holds a listed folder until its subfolders are finished).
    std::vector<Child>().swap(m_children);
    m_names = QByteArray();
    m_notes = DirectoryNotebook();
}

FileNode* DirectoryContents::finish(TreeWriter& writer, QByteArrayView name, bool isRestricted,
                                    OptionalSeconds modified, const QLocale& locale, HardLinkShards* notes,
                                    quint64 inode) && {
    writeEntries(writer, locale, notes);
    // A place whose subdirectory was dropped stays empty.
    std::erase(m_nodes, nullptr);
    quint64 size = 0;
    for (const FileNode* node : m_nodes)
        size = SizeSum::add(size, node->size());
    // Largest first, equal sizes in listing order; each child's rank in that order goes with it.
    std::vector<quint32> ranks(m_nodes.size());
    std::iota(ranks.begin(), ranks.end(), 0);
    std::stable_sort(ranks.begin(), ranks.end(),
                     [&](quint32 a, quint32 b) { return m_nodes[a]->size() > m_nodes[b]->size(); });
    std::vector<FileNode*> children(m_nodes.size());
    for (std::size_t i = 0; i < ranks.size(); ++i)
        children[i] = m_nodes[ranks[i]];
    FileNode* node =
        writer.addDirectory(name, size, modified, isRestricted, children, inode, ranks, m_hasLinks);
    // Extra files that count nothing have no node, but they are files all the same.
    if (m_otherFilesSize == 0 && m_otherFilesCount > 0)
        writer.addNodelessFiles(*node, m_otherFilesCount);
    std::vector<FileNode*>().swap(m_nodes);
    return node;
}

void DirectoryContents::discard() && {
    for (const Child& child : m_children) {
        if (child.directory)
            TreeWriter::discard(child.directory);
    }
    for (FileNode* node : m_nodes) {
        if (node)
            TreeWriter::discard(node);
    }
    m_children.clear();
    m_nodes.clear();
}

} // namespace orvane
