/*
 * Checks NodeLookup, which maps node identifiers to the nodes of a subtree, against a plain walk
 * of the same tree. Trees are built from transfer records, and the lookup starts at the root or at
 * one subfolder. It must find each node of that subtree and nothing outside it.
 */
#include "TestTree.h"
#include "model/FileNode.h"
#include "model/FileTree.h"
#include "state/NodeLookup.h"

#include <QTest>

using namespace orvane;
using namespace orvane::test;

namespace {

// `folders` folders of `files` files each, below a root.
FileNodePtr sampleTree(int folders, int files) {
    std::vector<TransferNode> children;
    for (int f = 0; f < folders; ++f) {
        std::vector<TransferNode> inner;
        // Sizes run from 1 to `files`, so no two files of a folder are equally large.
        for (int i = 0; i < files; ++i)
            inner.push_back(fileRecord("file" + QByteArray::number(i), quint64(i + 1)));
        children.push_back(folderRecord("dir" + QByteArray::number(f), std::move(inner)));
    }
    return buildTree(folderRecord("root", std::move(children)));
}

// Lists `from` and its descendants level by level, without recursion: the vector is both the
// result and the queue. The loop goes by index because inserting may reallocate and invalidate
// iterators.
std::vector<FileNode*> subtree(FileNode* from) {
    std::vector<FileNode*> nodes{from};
    for (std::size_t i = 0; i < nodes.size(); ++i)
        nodes.insert(nodes.end(), nodes[i]->children().begin(), nodes[i]->children().end());
    return nodes;
}

} // namespace

class tst_NodeLookup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void findsEveryNodeOfTheSubtree_data() {
        QTest::addColumn<int>("folders");
        QTest::addColumn<int>("files");
        QTest::addColumn<bool>("fromSubfolder");

        QTest::newRow("lone root") << 0 << 0 << false;
        QTest::newRow("small tree") << 3 << 4 << false;
        // 1 root + 60 folders + 60 * 50 files = 3061 records.
        QTest::newRow("thousands of nodes") << 60 << 50 << false;
        QTest::newRow("a subtree only") << 60 << 50 << true;
    }

    void findsEveryNodeOfTheSubtree() {
        QFETCH(int, folders);
        QFETCH(int, files);
        QFETCH(bool, fromSubfolder);
        const FileNodePtr root = sampleTree(folders, files);
        // Needs at least two folders, so that children()[0] is a sibling outside the subtree.
        FileNode* from = fromSubfolder ? root->children()[1] : root.get();

        const NodeLookup lookup(from);
        const std::vector<FileNode*> expected = subtree(from);
        // Equal sizes rule out surplus entries, which the finds below would not notice.
        QCOMPARE(lookup.size(), qsizetype(expected.size()));
        for (FileNode* node : expected)
            QCOMPARE(lookup.find(node->id()), node);
        if (fromSubfolder) {
            QVERIFY(!lookup.find(root->id()));
            QVERIFY(!lookup.find(root->children()[0]->id()));
        }
        for (int i = 0; i < 1000; ++i)
            QVERIFY(!lookup.find(QUuid::createUuid()));
        // A tree of the same shape has nodes at the same places, under identifiers of its own.
        const FileNodePtr twin = sampleTree(folders, files);
        for (FileNode* node : subtree(twin.get()))
            QVERIFY(!lookup.find(node->id()));
    }

    void emptyLookup() {
        const NodeLookup lookup;
        QCOMPARE(lookup.size(), 0);
        QVERIFY(!lookup.find(QUuid::createUuid()));
        QVERIFY(!lookup.find(QUuid()));
    }
};

QTEST_GUILESS_MAIN(tst_NodeLookup)
#include "tst_NodeLookup.moc"
