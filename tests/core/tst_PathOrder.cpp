#include "TestTree.h"
#include "TransferNode.h"
#include "model/FileNode.h"
#include "model/PathOrder.h"

#include <QTest>

using namespace orvane;
using namespace orvane::test;

namespace {

// /t: a/ (b/ (c), bb), a-b, d/, d0, d!, z, and a file named by the byte 0xE9.
FileNodePtr sampleTree() {
    return buildTree(
        folderRecord("t", {folderRecord("a", {folderRecord("b", {fileRecord("c", 1)}), fileRecord("bb", 1)}),
                           fileRecord("a-b", 1), folderRecord("d"), fileRecord("d0", 1), fileRecord("d!", 1),
                           fileRecord("z", 1), fileRecord("\xe9", 1)}));
}

// The node at `relative` (names joined by '/') below `root`; the root itself for an empty path.
const FileNode* nodeAt(const FileNode* root, const QByteArray& relative) {
    const FileNode* node = root;
    for (const QByteArray& name : relative.split('/')) {
        if (name.isEmpty())
            continue;
        const FileNode* found = nullptr;
        for (const FileNode* child : node->children())
            found = child->nameView() == name ? child : found;
        if (!found)
            return nullptr;
        node = found;
    }
    return node;
}

} // namespace

class tst_PathOrder : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Paths of nodes (below /t), each with a leaf name below it or none, and which sorts first in
    // byte order: -1 the first path, 1 the second, 0 neither (the same path).
    void bytesOfWholePathsDecide_data() {
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("aLeaf");
        QTest::addColumn<QByteArray>("b");
        QTest::addColumn<QByteArray>("bLeaf");
        QTest::addColumn<int>("order");

        QTest::newRow("separator against a lower byte")
            << QByteArray("a/b") << QByteArray() << QByteArray("a-b") << QByteArray() << 1;
        QTest::newRow("a folder before what lies in it")
            << QByteArray("a") << QByteArray() << QByteArray("a/b/c") << QByteArray() << -1;
        QTest::newRow("deeper path, shorter name")
            << QByteArray("a/b/c") << QByteArray() << QByteArray("a/bb") << QByteArray() << -1;
        QTest::newRow("leaf below a folder against a higher byte")
            << QByteArray("d") << QByteArray("f") << QByteArray("d0") << QByteArray() << -1;
        QTest::newRow("leaf below a folder against a lower byte")
            << QByteArray("d") << QByteArray("f") << QByteArray("d!") << QByteArray() << 1;
        QTest::newRow("two leaves of one folder")
            << QByteArray("d") << QByteArray("g") << QByteArray("d") << QByteArray("f") << 1;
        QTest::newRow("a leaf named as a node is that node's path")
            << QByteArray("a") << QByteArray("bb") << QByteArray("a/bb") << QByteArray() << 0;
        QTest::newRow("bytes above ASCII are unsigned")
            << QByteArray("\xe9") << QByteArray() << QByteArray("z") << QByteArray() << 1;
        QTest::newRow("the same node")
            << QByteArray("a/b") << QByteArray() << QByteArray("a/b") << QByteArray() << 0;
        QTest::newRow("the root before any other")
            << QByteArray() << QByteArray() << QByteArray("a-b") << QByteArray() << -1;
    }

    void bytesOfWholePathsDecide() {
        QFETCH(QByteArray, a);
        QFETCH(QByteArray, aLeaf);
        QFETCH(QByteArray, b);
        QFETCH(QByteArray, bLeaf);
        QFETCH(int, order);
        const FileNodePtr root = sampleTree();
        const FileNode* nodeA = nodeAt(root.get(), a);
        const FileNode* nodeB = nodeAt(root.get(), b);
        QVERIFY(nodeA && nodeB);
        PathOrder paths;
        QCOMPARE(paths.isBefore(nodeA, aLeaf, nodeB, bLeaf), order < 0);
        // The same order object again, the other way round: nothing is left over from the last call.
        QCOMPARE(paths.isBefore(nodeB, bLeaf, nodeA, aLeaf), order > 0);
    }
};

QTEST_GUILESS_MAIN(tst_PathOrder)
#include "tst_PathOrder.moc"
