#include "model/FileTree.h"
#include "model/HardLinkShards.h"
#include "model/TreeWriter.h"
#include "scan/DirectoryContents.h"

#include <QLocale>
#include <QTest>

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <span>

using namespace orvane;

namespace {

// Name and size of every child, in order; the consolidated one with the files it stands for.
QByteArrayList describeChildren(const FileNode& node) {
    QByteArrayList lines;
    for (const FileNode* child : node.children()) {
        QByteArray line =
            child->name() + (child->isDirectory() ? "/" : "") + ' ' + QByteArray::number(child->size());
        if (child->isConsolidated())
            line += " folding " + QByteArray::number(child->filesStoodFor());
        lines << line;
    }
    return lines;
}

// A tree to write into, and its writer.
struct Target {
    std::shared_ptr<FileTree> tree = FileTree::create("/t");
    TreeWriter writer{*tree};

    FileNode* folder(const QByteArray& name, quint64 size, std::span<FileNode* const> children = {}) {
        return writer.addDirectory(name, size, {}, false, children);
    }
};

} // namespace

class tst_DirectoryContents : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void shapesTheNode();
    void reservedPlaces();
    void discardedSubdirectoriesLeaveTheTree();
    void notesOfFilesToSettle();
    void walkRanksAtAndAboveLinks();
    void sumsSaturate_data();
    void sumsSaturate();
};

void tst_DirectoryContents::shapesTheNode() {
    // Equal sizes keep the listing order; the 51st regular file is folded, the link is not.
    Target target;
    DirectoryContents contents;
    contents.addFile("f0", 1, 1, 10.5);
    contents.addSymlink("l");
    contents.addDirectory(target.folder("sub", 1));
    contents.addFile("f1", 1, 1, 11.5);
    contents.addFile("big", 9, 9, 12.5);
    for (int i = 0; i < 46; ++i)
        contents.addFile("e" + QByteArray::number(i), 0, 0, 1);
    contents.addFile("extra", 4, 4, 13.5);

    const FileNode* node =
        std::move(contents).finish(target.writer, "d", false, 99.5, QLocale(QLocale::English));
    QCOMPARE(node->name(), QByteArray("d"));
    QCOMPARE(node->size(), quint64(9 + 1 + 1 + 1 + 4));
    QCOMPARE(node->lastModified(), 99.5);
    QVERIFY(node->isDirectory() && !node->isRestricted());
    QCOMPARE(node->children().size(), std::size_t(5 + 46 + 1));
    // The consolidated node (4 bytes) comes right after the biggest.
    const FileNode* consolidated = node->children()[1];
    QVERIFY(consolidated->isConsolidated() && !consolidated->lastModified());
    QCOMPARE(describeChildren(*node).mid(0, 6),
             (QByteArrayList{"big 9", "1 other files 4 folding 1", "f0 1", "sub/ 1", "f1 1", "l 0"}));
    QCOMPARE(node->children()[0]->lastModified(), 12.5);
    QVERIFY(!node->children()[5]->lastModified()); // the link
    for (const FileNode* child : node->children())
        QCOMPARE(child->parent(), node);
}

void tst_DirectoryContents::reservedPlaces() {
    // Subfolders finished later keep their listing places; a dropped one leaves no trace.
    Target target;
    DirectoryContents contents;
    const std::size_t first = contents.reserveDirectory();
    contents.addFile("f", 2, 2, 1);
    const std::size_t dropped = contents.reserveDirectory();
    const std::size_t last = contents.reserveDirectory();
    contents.fillDirectory(last, target.folder("z", 2));
    contents.fillDirectory(dropped, nullptr);
    contents.fillDirectory(first, target.folder("a", 2));

    const FileNode* node = std::move(contents).finish(target.writer, "p", false, 1, QLocale::c());
    QCOMPARE(describeChildren(*node), (QByteArrayList{"a/ 2", "f 2", "z/ 2"}));
    QCOMPARE(node->size(), quint64(6));
}

void tst_DirectoryContents::discardedSubdirectoriesLeaveTheTree() {
    // A folder that could not be listed to the end takes the subfolders written for it along: they
    // are neither counted nor found.
    Target target;
    FileNode* file = target.writer.addFile("inner", 3, 1.0);
    FileNode* inner = target.folder("kept-below", 3, std::array{file});
    DirectoryContents failed;
    failed.addDirectory(target.folder("sub", 3, std::array{inner}));
    const QUuid lostId = target.tree->idOf(*file);
    std::move(failed).discard();

    DirectoryContents root;
    root.addFile("kept", 1, 1, 1);
    FileNode* rootNode = std::move(root).finish(target.writer, "t", false, 1, QLocale::c());
    const FileNodePtr tree = target.tree->complete(rootNode);
    QCOMPARE(tree->tree().nodeCount(), qsizetype(2));
    QCOMPARE(tree->fileCount(), qint64(1));
    QVERIFY(!tree->tree().nodeOf(lostId));
    QCOMPARE(tree->tree().nodeOf(tree->children()[0]->id()), tree->children()[0]);
}

void tst_DirectoryContents::notesOfFilesToSettle() {
    // Hard-linked files are noted by their node's place, a folded one by its name with its folder's
    // "other files" node; a file of one link that occupies less than its length is explained at once,
    // and a folded one of those needs nothing.
    const std::shared_ptr<FileTree> tree = FileTree::create("/t");
    HardLinkShards notes;
    FileNode* root = nullptr;
    {
        TreeWriter writer(*tree);
        DirectoryContents earlier;
        earlier.addFile("linked", 5, 5, 1, 77);
        FileNode* first = std::move(earlier).finish(writer, "first", false, 1, QLocale::c(), &notes);

        DirectoryContents contents;
        contents.addFile("sparse", 1000, 8, 1);
        contents.addFile("plain", 6, 6, 1);
        for (int i = 0; i < 48; ++i)
            contents.addFile("e" + QByteArray::number(i), 0, 0, 1);
        contents.addFile("folded", 7, 7, 1, 88);
        contents.addFile("folded-sparse", 50, 0, 1);
        FileNode* node = std::move(contents).finish(writer, "d", false, 1, QLocale::c(), &notes);
        QCOMPARE(describeChildren(*node).mid(0, 3),
                 (QByteArrayList{"sparse 8", "2 other files 7 folding 2", "plain 6"}));

        DirectoryContents top;
        top.addDirectory(first);
        top.addDirectory(node);
        root = std::move(top).finish(writer, "t", false, 1, QLocale::c(), &notes);
    }

    QByteArrayList seen;
    HardLinkShards shards = notes;
    for (std::size_t shard = 0; shard < HardLinkShards::Count; ++shard) {
        for (const HardLinkShards::Part& taken : shards.takeShard(shard)) {
            for (const HardLinkNote& note : taken.notes())
                seen << tree->nodeAt(note.record)->name() + ": inode " + QByteArray::number(note.inode) +
                            ' ' + taken.foldedName(note).toByteArray() + ' ' +
                            QByteArray::number(taken.foldedCounted(note));
        }
    }
    std::sort(seen.begin(), seen.end());
    // A folded file is noted with its name and what it counts.
    QCOMPARE(seen, (QByteArrayList{"2 other files: inode 88 folded 7", "linked: inode 77  0"}));
    QVERIFY(shards.isEmpty());

    const FileNodePtr complete = tree->complete(root, std::move(notes));
    const FileNode* d = complete->children()[0];
    QCOMPARE(d->name(), QByteArray("d"));
    QCOMPARE(tree->sizeReason(*d->children()[0])->length, std::optional<quint64>(1000));
    QVERIFY(!tree->sizeReason(*d->children()[1]));
    QVERIFY(!tree->sizeReason(*d->children()[2]));

    // Folded files that count nothing leave no node, and no note that would point at none.
    Target target;
    HardLinkShards none;
    DirectoryContents empty;
    for (int i = 0; i < 50; ++i)
        empty.addFile("e" + QByteArray::number(i), 0, 0, 1);
    empty.addFile("hole", 4096, 0, 1, 99);
    const FileNode* emptyNode = std::move(empty).finish(target.writer, "z", false, 1, QLocale::c(), &none);
    QCOMPARE(emptyNode->children().size(), std::size_t(50));
    QVERIFY(none.isEmpty());
}

QTEST_GUILESS_MAIN(tst_DirectoryContents)
#include "tst_DirectoryContents.moc"

// A folder with a hard-linked file keeps each child's rank in listing order, and so does every folder
// above it; a folder with no links at or below it keeps none (they would cost every big scan).
void tst_DirectoryContents::walkRanksAtAndAboveLinks() {
    Target target;
    const QLocale locale(QLocale::English);
    const auto finish = [&](DirectoryContents& contents, const QByteArray& name) {
        return std::move(contents).finish(target.writer, name, false, 1, locale);
    };
    DirectoryContents linkedContents;
    linkedContents.addFile("a", 1, 1, 1);
    linkedContents.addFile("b", 5, 5, 1, 7);
    linkedContents.addFile("c", 1, 1, 1);
    FileNode* linked = finish(linkedContents, "linked");
    DirectoryContents plainContents;
    plainContents.addFile("p", 3, 3, 1);
    plainContents.addFile("q", 4, 4, 1);
    FileNode* plain = finish(plainContents, "plain");
    DirectoryContents topContents;
    topContents.addDirectory(plain);
    topContents.addFile("z", 7, 7, 1);
    topContents.addDirectory(linked);
    FileNode* top = finish(topContents, "top");
    DirectoryContents otherContents;
    otherContents.addFile("o", 2, 2, 1);
    otherContents.addDirectory(top);
    FileNode* other = finish(otherContents, "other");
    const FileTree& tree = *target.tree;

    // Listed a, b, c; largest first b, a, c.
    QCOMPARE(describeChildren(*linked), (QByteArrayList{"b 5", "a 1", "c 1"}));
    QCOMPARE(std::vector(tree.walkRanks(*linked).begin(), tree.walkRanks(*linked).end()),
             (std::vector<quint32>{1, 0, 2}));
    QVERIFY(tree.walkRanks(*plain).empty());
    // Listed plain/, z, linked/, 7 bytes each: in listing order. Above it, top/ (21) before o (2).
    QCOMPARE(describeChildren(*top), (QByteArrayList{"plain/ 7", "z 7", "linked/ 7"}));
    QCOMPARE(std::vector(tree.walkRanks(*top).begin(), tree.walkRanks(*top).end()),
             (std::vector<quint32>{0, 1, 2}));
    QCOMPARE(std::vector(tree.walkRanks(*other).begin(), tree.walkRanks(*other).end()),
             (std::vector<quint32>{1, 0}));
    // Files have no ranks.
    QVERIFY(tree.walkRanks(*linked->children()[0]).empty());
}

void tst_DirectoryContents::sumsSaturate_data() {
    QTest::addColumn<QList<quint64>>("listed");
    QTest::addColumn<quint64>("folded");
    QTest::addColumn<quint64>("expected");
    constexpr quint64 Largest = std::numeric_limits<quint64>::max();
    constexpr quint64 LargestLength = quint64(std::numeric_limits<qint64>::max());
    // Files of the longest length a file system may report: three of them pass 2^64.
    QTest::newRow("three files of 2^63-1")
        << QList<quint64>{LargestLength, LargestLength, LargestLength} << quint64(0) << Largest;
    QTest::newRow("exactly the largest count") << QList<quint64>{Largest - 5, 5} << quint64(0) << Largest;
    QTest::newRow("one byte past it") << QList<quint64>{Largest - 5, 6} << quint64(0) << Largest;
    QTest::newRow("short of it") << QList<quint64>{LargestLength, LargestLength} << quint64(0)
                                 << 2 * LargestLength;
    // The folded files' sum saturates on its own, then again with the listed ones.
    QTest::newRow("folded files pass it") << QList<quint64>{1} << LargestLength << Largest;
}

void tst_DirectoryContents::sumsSaturate() {
    QFETCH(QList<quint64>, listed);
    QFETCH(quint64, folded);
    QFETCH(quint64, expected);
    Target target;
    DirectoryContents contents;
    int name = 0;
    for (const quint64 size : listed)
        contents.addFile("f" + QByteArray::number(name++), size, size, 0);
    // Filled up to the records a folder keeps, so that the next files are folded.
    while (name < DirectoryContents::MaxRecords)
        contents.addFile("f" + QByteArray::number(name++), 0, 0, 0);
    for (int i = 0; i < 3 && folded; ++i)
        contents.addFile("extra" + QByteArray::number(i), folded, folded, 0);
    const FileNode* node = std::move(contents).finish(target.writer, "d", false, 0, QLocale::c());
    QCOMPARE(node->size(), expected);
    for (const FileNode* child : node->children())
        QVERIFY(child->size() <= node->size());
}
