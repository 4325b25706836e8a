#include "scan/DirectoryContents.h"
#include "scan/SizeNotes.h"

#include <QLocale>
#include <QTest>

#include <cstring>
#include <optional>

using namespace orvane;

namespace {

// Name, size and tag of every child, in order; the consolidated one with the files it stands for.
QByteArrayList describeChildren(const TransferNode& record) {
    QByteArrayList lines;
    for (const TransferNode& child : record.children) {
        QByteArray line = child.name + (child.isDirectory ? "/" : "") + ' ' + QByteArray::number(child.size);
        if (child.isConsolidated)
            line += " folding " + QByteArray::number(child.foldedFiles);
        if (child.tag)
            line += " tag " + QByteArray::number(child.tag);
        lines << line;
    }
    return lines;
}

TransferNode folder(const QByteArray& name, quint64 size) {
    return TransferNode(name, true, size);
}

} // namespace

class tst_DirectoryContents : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void shapesTheRecord();
    void reservedPlaces();
    void sharedBuffersBehaveAsOwnStrings();
    void notesOfFilesToSettle();
};

void tst_DirectoryContents::shapesTheRecord() {
    // Equal sizes keep the listing order; the 51st regular file is folded, the link is not.
    DirectoryContents contents;
    contents.addFile("f0", 1, 1, 10.5);
    contents.addSymlink("l");
    contents.addDirectory(folder("sub", 1));
    contents.addFile("f1", 1, 1, 11.5);
    contents.addFile("big", 9, 9, 12.5);
    for (int i = 0; i < 46; ++i)
        contents.addFile("e" + QByteArray::number(i), 0, 0, 1);
    contents.addFile("extra", 4, 4, 13.5);

    const TransferNode record = std::move(contents).finish("d", false, 99.5, QLocale(QLocale::English));
    QCOMPARE(record.name, QByteArray("d"));
    QCOMPARE(record.size, quint64(9 + 1 + 1 + 1 + 4));
    QCOMPARE(record.lastModified, 99.5);
    QVERIFY(record.isDirectory && !record.isRestricted);
    QCOMPARE(record.children.size(), std::size_t(5 + 46 + 1));
    // The consolidated record (4 bytes) comes right after the biggest.
    const TransferNode& consolidated = record.children[1];
    QVERIFY(consolidated.isConsolidated && !consolidated.lastModified);
    QCOMPARE(describeChildren(record).mid(0, 6),
             (QByteArrayList{"big 9", "1 other files 4 folding 1", "f0 1", "sub/ 1", "f1 1", "l 0"}));
    QCOMPARE(record.children[0].lastModified, 12.5);
    QVERIFY(!record.children[5].lastModified); // the link
}

void tst_DirectoryContents::reservedPlaces() {
    // Subfolders finished later keep their listing places; a dropped one leaves no trace.
    DirectoryContents contents;
    const std::size_t first = contents.reserveDirectory();
    contents.addFile("f", 2, 2, 1);
    const std::size_t dropped = contents.reserveDirectory();
    const std::size_t last = contents.reserveDirectory();
    contents.fillDirectory(last, folder("z", 2));
    contents.fillDirectory(dropped, std::nullopt);
    contents.fillDirectory(first, folder("a", 2));

    const TransferNode record = std::move(contents).finish("p", false, 1, QLocale::c());
    QCOMPARE(describeChildren(record), (QByteArrayList{"a/ 2", "f 2", "z/ 2"}));
    QCOMPARE(record.size, quint64(6));
}

void tst_DirectoryContents::sharedBuffersBehaveAsOwnStrings() {
    // A folder's names share one buffer: each must still act as a string of its own.
    DirectoryContents contents;
    contents.addFile("a", 3, 3, 1);
    contents.addFile("bb", 2, 2, 1);
    contents.addSymlink("c");
    TransferNode record = std::move(contents).finish("x", false, 1, QLocale::c());
    QCOMPARE(record.children.size(), std::size_t(3));

    TransferNode& a = record.children[0];
    QCOMPARE(a.name, QByteArray("a"));
    QCOMPARE(std::strlen(a.name.constData()), std::size_t(1)); // terminated where it ends
    // Writing to one detaches it and leaves the others as they were.
    a.name.append("-more");
    a.name[0] = 'A';
    QCOMPARE(a.name, QByteArray("A-more"));
    QCOMPARE(record.children[1].name, QByteArray("bb"));

    // A copy outlives the record it came from, and a last reference can grow in place.
    TransferNode copy = record.children[2];
    record = TransferNode();
    QCOMPARE(copy.name, QByteArray("c"));
    copy.name.append("ccc");
    QCOMPARE(copy.name, QByteArray("cccc"));
}

void tst_DirectoryContents::notesOfFilesToSettle() {
    // Files that occupy less than their length or have several links are noted, tagged uniquely
    // within the scan; a folded one is noted by its name with its folder's "other files" record.
    SizeNotes notes;
    DirectoryContents earlier;
    earlier.addFile("linked", 5, 5, 1, 77);
    TransferNode first = std::move(earlier).finish("first", false, 1, QLocale::c(), &notes);
    QCOMPARE(describeChildren(first), QByteArrayList{"linked 5 tag 1"});

    DirectoryContents contents;
    contents.addFile("sparse", 1000, 8, 1);
    contents.addFile("plain", 6, 6, 1);
    for (int i = 0; i < 48; ++i)
        contents.addFile("e" + QByteArray::number(i), 0, 0, 1);
    contents.addFile("folded", 7, 7, 1, 88);
    contents.addFile("folded-sparse", 50, 0, 1);
    TransferNode record = std::move(contents).finish("d", false, 1, QLocale::c(), &notes);
    QCOMPARE(describeChildren(record).mid(0, 3),
             (QByteArrayList{"sparse 8 tag 2", "2 other files 7 folding 2 tag 3", "plain 6"}));

    QByteArrayList seen;
    const SizeNoteList taken = notes.take();
    for (const SizeNote& note : taken.notes())
        seen << QByteArray::number(note.record) + ": " + QByteArray::number(note.counted) + " of " +
                    QByteArray::number(note.length) + " inode " + QByteArray::number(note.inode) + ' ' +
                    taken.foldedName(note).toByteArray();
    QCOMPARE(seen, (QByteArrayList{"1: 5 of 5 inode 77 ", "2: 8 of 1000 inode 0 ",
                                   "3: 7 of 7 inode 88 folded", "3: 0 of 50 inode 0 folded-sparse"}));

    // Folded files that count nothing leave no record, and no note that would point at none.
    SizeNotes none;
    DirectoryContents empty;
    for (int i = 0; i < 50; ++i)
        empty.addFile("e" + QByteArray::number(i), 0, 0, 1);
    empty.addFile("hole", 4096, 0, 1);
    const TransferNode emptyRecord = std::move(empty).finish("z", false, 1, QLocale::c(), &none);
    QCOMPARE(emptyRecord.children.size(), std::size_t(50));
    QVERIFY(none.take().isEmpty());
}

QTEST_GUILESS_MAIN(tst_DirectoryContents)
#include "tst_DirectoryContents.moc"
