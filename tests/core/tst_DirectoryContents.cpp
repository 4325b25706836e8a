#include "scan/DirectoryContents.h"

#include <QLocale>
#include <QTest>

#include <cstring>
#include <optional>

using namespace orvane;

namespace {

// name, path and size of every child, in order.
QByteArrayList describeChildren(const TransferNode& record) {
    QByteArrayList lines;
    for (const TransferNode& child : record.children)
        lines << child.name + (child.isDirectory ? "/" : "") + ' ' + child.path + ' ' +
                     QByteArray::number(child.size);
    return lines;
}

TransferNode folder(const QByteArray& path, quint64 size) {
    return TransferNode(path.mid(path.lastIndexOf('/') + 1), path, true, size);
}

} // namespace

class tst_DirectoryContents : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void shapesTheRecord_data();
    void shapesTheRecord();
    void reservedPlaces();
    void sharedBuffersBehaveAsOwnStrings();
};

void tst_DirectoryContents::shapesTheRecord_data() {
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArrayList>("children");
    // Equal sizes keep the listing order; the 51st regular file is folded, the link is not.
    QTest::newRow("folder") << QByteArray("/data/d")
                            << QByteArrayList{"big /data/d/big 9", "f0 /data/d/f0 1", "sub/ /data/d/sub 1",
                                              "f1 /data/d/f1 1", "l /data/d/l 0"};
    QTest::newRow("root with a slash")
        << QByteArray("/") << QByteArrayList{"big /big 9", "f0 /f0 1", "sub/ /sub 1", "f1 /f1 1", "l /l 0"};
}

void tst_DirectoryContents::shapesTheRecord() {
    QFETCH(QByteArray, path);
    QFETCH(QByteArrayList, children);
    const QByteArray prefix = path.endsWith('/') ? path : path + '/';
    DirectoryContents contents;
    contents.addFile("f0", 1, 10.5);
    contents.addSymlink("l");
    contents.addDirectory(folder(prefix + "sub", 1));
    contents.addFile("f1", 1, 11.5);
    contents.addFile("big", 9, 12.5);
    for (int i = 0; i < 46; ++i)
        contents.addFile("e" + QByteArray::number(i), 0, 1);
    contents.addFile("extra", 4, 13.5);

    const TransferNode record =
        std::move(contents).finish(path, path == "/" ? "/" : "d", false, 99.5, QLocale(QLocale::English));
    QCOMPARE(record.path, path);
    QCOMPARE(record.size, quint64(9 + 1 + 1 + 1 + 4));
    QCOMPARE(record.lastModified, 99.5);
    QVERIFY(record.isDirectory && !record.isRestricted);
    QCOMPARE(record.children.size(), std::size_t(5 + 46 + 1));
    // The consolidated record (4 bytes) comes right after the biggest.
    const TransferNode& consolidated = record.children[1];
    QCOMPARE(consolidated.name, QByteArray("1 other files"));
    QCOMPARE(consolidated.path, path + "/__consolidated__");
    QVERIFY(!consolidated.lastModified);
    QByteArrayList seen = describeChildren(record).mid(0, 1) + describeChildren(record).mid(2, 4);
    QCOMPARE(seen, children);
    QCOMPARE(record.children[0].lastModified, 12.5);
    QVERIFY(!record.children[5].lastModified); // the link
}

void tst_DirectoryContents::reservedPlaces() {
    // Subfolders finished later keep their listing places; a dropped one leaves no trace.
    DirectoryContents contents;
    const std::size_t first = contents.reserveDirectory();
    contents.addFile("f", 2, 1);
    const std::size_t dropped = contents.reserveDirectory();
    const std::size_t last = contents.reserveDirectory();
    contents.fillDirectory(last, folder("/p/z", 2));
    contents.fillDirectory(dropped, std::nullopt);
    contents.fillDirectory(first, folder("/p/a", 2));

    const TransferNode record = std::move(contents).finish("/p", "p", false, 1, QLocale::c());
    QCOMPARE(describeChildren(record), (QByteArrayList{"a/ /p/a 2", "f /p/f 2", "z/ /p/z 2"}));
    QCOMPARE(record.size, quint64(6));
}

void tst_DirectoryContents::sharedBuffersBehaveAsOwnStrings() {
    // A folder's paths and names share one buffer: each must still act as a string of its own.
    DirectoryContents contents;
    contents.addFile("a", 3, 1);
    contents.addFile("bb", 2, 1);
    contents.addSymlink("c");
    TransferNode record = std::move(contents).finish("/x", "x", false, 1, QLocale::c());
    QCOMPARE(record.children.size(), std::size_t(3));

    TransferNode& a = record.children[0];
    QCOMPARE(a.name, QByteArray("a"));
    QCOMPARE(std::strlen(a.name.constData()), std::size_t(1)); // terminated where it ends
    QCOMPARE(std::strlen(a.path.constData()), std::size_t(4));
    // Writing to one detaches it and leaves the others as they were.
    a.path.append("-more");
    a.name[0] = 'A';
    QCOMPARE(a.path, QByteArray("/x/a-more"));
    QCOMPARE(a.name, QByteArray("A"));
    QCOMPARE(record.children[1].path, QByteArray("/x/bb"));
    QCOMPARE(record.children[1].name, QByteArray("bb"));

    // A copy outlives the record it came from, and a last reference can grow in place.
    TransferNode copy = record.children[2];
    record = TransferNode();
    QCOMPARE(copy.path, QByteArray("/x/c"));
    QCOMPARE(copy.name, QByteArray("c"));
    copy.path = QByteArray();
    copy.name.append("ccc");
    QCOMPARE(copy.name, QByteArray("cccc"));
}

QTEST_GUILESS_MAIN(tst_DirectoryContents)
#include "tst_DirectoryContents.moc"
