#include "DirectoryContents.h"

#include "SizeNotes.h"
#include "model/FileTree.h"
#include "model/TreeWriter.h"

#include <QFile>
#include <QLocale>

#include <algorithm>

namespace orvane {

void DirectoryContents::addFile(QByteArrayView name, quint64 length, quint64 counted, double modified,
                                quint64 linkedInode) {
    const bool isNoted = counted < length || linkedInode != 0;
    quint32 tag = 0;
    if (m_recordCount < MaxRecords) {
        Child& record = addRecord(name);
        record.size = counted;
        record.modified = modified;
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
        m_notes.add({isFolded ? counted : length, linkedInode, tag}, isFolded ? name : QByteArrayView());
    }
}

void DirectoryContents::addSymlink(QByteArrayView name) {
    addRecord(name);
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
    m_children[place].directory = node;
}

FileNode* DirectoryContents::finish(TreeWriter& writer, QByteArrayView name, bool isRestricted,
                                    double modified, const QLocale& locale, SizeNotes* notes) && {
    std::vector<FileNode*> children;
    children.reserve(m_children.size() + 1);
    // The place of the node written for each tag.
    std::vector<quint32> placeOfTag(notes ? m_tags + 1 : 0);
    quint64 size = 0;
    for (const Child& child : m_children) {
        FileNode* node = child.directory;
        if (!child.isDirectory) {
            node = writer.addFile(QByteArrayView(m_names).sliced(child.nameOffset, child.nameLength),
                                  child.size, child.modified);
            if (child.tag != 0 && notes)
                placeOfTag[child.tag] = FileTree::placeOf(*node);
        }
        // A place whose subdirectory was dropped stays empty.
        if (node) {
            children.push_back(node);
            size += node->size();
        }
    }
    // Extra files that count nothing leave no node, and their notes nothing to refer to.
    if (m_otherFilesSize != 0) {
        const QString consolidatedName = locale.toString(m_otherFilesCount) + QStringLiteral(" other files");
        FileNode* consolidated =
            writer.addConsolidated(QFile::encodeName(consolidatedName), m_otherFilesSize,
                                   quint32(std::min<qint64>(m_otherFilesCount, UINT32_MAX)));
        children.push_back(consolidated);
        size += m_otherFilesSize;
        if (m_consolidatedTag != 0 && notes)
            placeOfTag[m_consolidatedTag] = FileTree::placeOf(*consolidated);
    } else if (m_consolidatedTag) {
        std::erase_if(m_notes.notes(),
                      [&](const SizeNote& note) { return note.record == m_consolidatedTag; });
    }
    if (notes && !m_notes.isEmpty()) {
        for (SizeNote& note : m_notes.notes())
            note.record = placeOfTag[note.record];
        notes->add(std::move(m_notes));
    }
    std::stable_sort(children.begin(), children.end(),
                     [](const FileNode* a, const FileNode* b) { return a->size() > b->size(); });
    // What was gathered is written: its memory goes now, not when whoever holds these contents
    // lets go of them (a walker holds a finished folder until its parent is finished too).
    std::vector<Child>().swap(m_children);
    m_names = QByteArray();
    return writer.addDirectory(name, size, modified, isRestricted, children);
}

void DirectoryContents::discard() && {
    for (const Child& child : m_children) {
        if (child.directory)
            TreeWriter::discard(child.directory);
    }
    m_children.clear();
}

} // namespace orvane
