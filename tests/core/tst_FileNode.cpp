/*
 * Builds trees of TransferNode by hand, converts them into FileNode trees and checks what the
 * nodes then say about themselves: names, paths, sizes, dates, counts, order and parents. Most
 * tests go through convert, which also sorts; parentLinks leaves the sorting out. The later tests
 * are about lifetime and limits: a handle to a node keeps its whole tree alive, a chain of 100,000
 * folders has to be converted, copied and freed, and a big tree's memory is given back by the
 * disposer. Nodes found by walking are plain pointers, valid as long as some handle to their tree
 * exists.
 */
#include "TransferNode.h"
#include "model/FileNode.h"
#include "model/FileTree.h"
#include "model/FileTreeNotifier.h"

#include "HeldDisposer.h"
#include "TestTree.h"

#include <QSet>
#include <QSignalSpy>
#include <QTest>

using namespace orvane;

namespace {

// Sets a modification time, which a TransferNode built directly does not have. sampleTree uses
// both ways to get nodes with and without a date.
TransferNode file(const QByteArray& name, quint64 size, double modified = 1.5) {
    TransferNode node(name, false, size);
    node.lastModified = modified;
    return node;
}

// The size is the sum of the children, so trees built with this add up as a scanned one would. It
// is summed before the children are moved into the node. The name is what follows the last slash:
// "/root/sub" gives "sub".
TransferNode folder(const QByteArray& path, std::vector<TransferNode> children) {
    quint64 size = 0;
    for (const TransferNode& child : children)
        size += child.size;
    TransferNode node(path.mid(path.lastIndexOf('/') + 1), true, size, std::move(children));
    node.lastModified = 100.25;
    return node;
}

// /root: big.bin 10, sub/ (a 5, b 7, link 0), other 5, __consolidated__ 3, empty/, locked/ (restricted)
TransferNode sampleTree() {
    // "sub" adds up to 5 + 7 + 0 = 12 and the root to 5 + 12 + 10 + 3 + 0 + 0 = 30. The children
    // are in no order of size, so that sorting has something to do. Several tests rely on the ten
    // nodes made here, root included.
    std::vector<TransferNode> sub;
    sub.push_back(file("a", 5));
    sub.push_back(file("b", 7));
    sub.push_back(TransferNode("link", false, 0));
    std::vector<TransferNode> top;
    top.push_back(file("other", 5));
    top.push_back(folder("/root/sub", std::move(sub)));
    top.push_back(file("big.bin", 10));
    top.push_back(TransferNode("3 other files", false, 3));
    top.back().isConsolidated = true;
    top.back().foldedFiles = 3;
    top.push_back(folder("/root/empty", {}));
    TransferNode locked = folder("/root/locked", {});
    locked.isRestricted = true;
    top.push_back(std::move(locked));
    return folder("/root", std::move(top));
}

// Uses up the tree it is given. The conversion and the sorting are two steps, as toFileNode does
// not go by size; tests that look at positions among the children need the second.
FileNodePtr convert(TransferNode tree, const QByteArray& rootPath) {
    FileNodePtr root = std::move(tree).toFileNode(rootPath);
    root->sortBySize();
    return root;
}

// Looks at direct children only and gives the first match, or nullptr. The result is no handle:
// the caller has to keep the tree alive while using it.
const FileNode* childNamed(const FileNode* parent, QByteArrayView name) {
    for (const FileNode* child : parent->children())
        if (child->nameView() == name)
            return child;
    return nullptr;
}

} // namespace

class tst_FileNode : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void convertsFieldsAndKinds() {
        FileNodePtr root = convert(sampleTree(), "/root");
        QCOMPARE(root->name(), QByteArray("root"));
        QCOMPARE(root->path(), QByteArray("/root"));
        QCOMPARE(root->size(), quint64(30));
        QCOMPARE(root->lastModified(), std::optional<double>(100.25));

        const FileNode* consolidated = childNamed(root.get(), "3 other files");
        QVERIFY(consolidated);
        QVERIFY(consolidated->isConsolidated());
        // The node is found by the name that is shown, but its path ends in a fixed name instead,
        // so it does not look like the path of a real file called "3 other files".
        QCOMPARE(consolidated->path(), QByteArray("/root/__consolidated__"));
        QVERIFY(!consolidated->lastModified());

        const FileNode* locked = childNamed(root.get(), "locked");
        QVERIFY(locked->isRestricted() && locked->isDirectory());
        QVERIFY(!childNamed(root.get(), "empty")->isRestricted());

        const FileNode* sub = childNamed(root.get(), "sub");
        const FileNode* link = childNamed(sub, "link");
        QCOMPARE(link->path(), QByteArray("/root/sub/link"));
        // "link" was built without a date, and a missing date has to stay missing instead of
        // turning into 0.
        QVERIFY(!link->lastModified());
        QCOMPARE(childNamed(sub, "b")->lastModified(), std::optional<double>(1.5));
        QVERIFY(!childNamed(sub, "b")->isConsolidated());
    }

    void emptyDirectory() {
        FileNodePtr root = convert(folder("/e", {}), "/e");
        QVERIFY(root->children().empty());
        QCOMPARE(root->size(), quint64(0));
        QCOMPARE(root->fileCount(), qint64(0));
        // A folder counts itself, so even an empty one has a directory count of 1.
        QCOMPARE(root->directoryCount(), qint64(1));
    }

    void countsByKind() {
        FileNodePtr root = convert(sampleTree(), "/root");
        // files: other, big.bin, the 3 the consolidated node stands for, a, b, link
        QCOMPARE(root->fileCount(), qint64(8));
        // root, sub, empty, locked
        QCOMPARE(root->directoryCount(), qint64(4));
        const FileNode* sub = childNamed(root.get(), "sub");
        QCOMPARE(sub->fileCount(), qint64(3));
        // A file counts itself as one file and no folder. The consolidated node counts as the 3
        // files it stands for, which gives the root 2 + 3 + 3 = 8.
        QCOMPARE(childNamed(sub, "link")->fileCount(), qint64(1));
        QCOMPARE(childNamed(sub, "link")->directoryCount(), qint64(0));
        QCOMPARE(childNamed(root.get(), "3 other files")->fileCount(), qint64(3));
    }

    void sortIsStableAndLargestFirst() {
        // The three files of 3 bytes stand among others of different sizes. They must come out
        // last and in the order they went in.
        std::vector<TransferNode> children;
        children.push_back(file("five", 5));
        children.push_back(file("seven", 7));
        children.push_back(file("tie-1", 3));
        children.push_back(file("ten", 10));
        children.push_back(file("tie-2", 3));
        children.push_back(file("tie-3", 3));
        FileNodePtr root = convert(folder("/s", std::move(children)), "/s");
        QList<QByteArray> order;
        for (const FileNode* child : root->children())
            order << child->name();
        QCOMPARE(order, (QList<QByteArray>{"ten", "seven", "five", "tie-1", "tie-2", "tie-3"}));
    }

    void sortReachesNestedFolders() {
        FileNodePtr root = convert(sampleTree(), "/root");
        const FileNode* sub = childNamed(root.get(), "sub");
        // The children went in as a 5, b 7 and link 0, so "b" comes first only if the sort goes
        // below the root.
        QCOMPARE(sub->children()[0]->name(), QByteArray("b"));
        QCOMPARE(sub->children()[2]->name(), QByteArray("link"));
    }

    void parentLinks() {
        // Every node's parent is set as the tree is built.
        FileNodePtr root = sampleTree().toFileNode("/root");
        QVERIFY(!root->parent());
        // Walks with a list of its own instead of recursion. The root is the one node without a
        // parent and is checked before.
        std::vector<const FileNode*> pending{root.get()};
        int checked = 0;
        while (!pending.empty()) {
            const FileNode* node = pending.back();
            pending.pop_back();
            for (const FileNode* child : node->children()) {
                QCOMPARE(child->parent(), node);
                pending.push_back(child);
                ++checked;
            }
        }
        // The six children of the root and the three of "sub". Without this count the loop would
        // also pass on a tree that lost its children.
        QCOMPARE(checked, 9);
    }

    void childTowardADescendant_data() {
        QTest::addColumn<QByteArray>("holder"); // paths below the root, "" for the root itself
        QTest::addColumn<QByteArray>("node");
        QTest::addColumn<bool>("nodeInOtherTree");
        QTest::addColumn<QByteArray>("expected"); // empty for none
        QTest::newRow("grandchild") << QByteArray() << QByteArray("sub/b") << false << QByteArray("sub");
        QTest::newRow("own child") << QByteArray() << QByteArray("sub") << false << QByteArray("sub");
        QTest::newRow("one level down")
            << QByteArray("sub") << QByteArray("sub/a") << false << QByteArray("a");
        QTest::newRow("itself") << QByteArray("sub") << QByteArray("sub") << false << QByteArray();
        QTest::newRow("its parent") << QByteArray("sub") << QByteArray() << false << QByteArray();
        QTest::newRow("a sibling's child")
            << QByteArray("empty") << QByteArray("sub/a") << false << QByteArray();
        // The other tree has a node with the very same path, so an answer here would mean that
        // paths are compared and not nodes.
        QTest::newRow("same path, other tree") << QByteArray() << QByteArray("sub/b") << true << QByteArray();
    }

    void childTowardADescendant() {
        QFETCH(QByteArray, holder);
        QFETCH(QByteArray, node);
        QFETCH(bool, nodeInOtherTree);
        QFETCH(QByteArray, expected);
        const FileNodePtr root = convert(sampleTree(), "/root");
        const FileNodePtr other = convert(sampleTree(), "/root");
        // An empty path splits into one empty name, which leaves the search at the top; "sub/b"
        // goes down two levels.
        const auto below = [](const FileNodePtr& top, const QByteArray& path) {
            const FileNode* found = top.get();
            for (const QByteArray& name : path.split('/'))
                found = name.isEmpty() ? found : childNamed(found, name);
            return found;
        };
        const FileNode* from = below(nodeInOtherTree ? other : root, node);
        QVERIFY(from);
        const FileNode* child = below(root, holder)->childToward(*from);
        QCOMPARE(child ? child->name() : QByteArray(), expected);
        // The child has to come from the holder's own tree and not just bear the right name.
        if (child)
            QCOMPARE(child->parent(), below(root, holder));
    }

    void identifiersAreFreshPerConversion() {
        FileNodePtr first = convert(sampleTree(), "/root");
        FileNodePtr second = convert(sampleTree(), "/root");
        QSet<QUuid> ids;
        for (const FileNodePtr& root : {first, second}) {
            std::vector<const FileNode*> pending{root.get()};
            while (!pending.empty()) {
                const FileNode* node = pending.back();
                pending.pop_back();
                QVERIFY(!node->id().isNull());
                QCOMPARE(node->id().version(), QUuid::Random);
                ids.insert(node->id());
                for (const FileNode* child : node->children())
                    pending.push_back(child);
            }
        }
        // Two conversions of the same ten nodes give 20 different identifiers. Had the second
        // reused those of the first, the set would hold 10.
        QCOMPARE(ids.size(), 20);
    }

    void equalityIsIdentity() {
        FileNodePtr first = convert(folder("/same", {}), "/same");
        FileNodePtr second = convert(folder("/same", {}), "/same");
        QVERIFY(first != second);
        // Asking a node for its handle gives one that equals the handle it was reached by, while
        // an equal-looking node of another tree stays different.
        QCOMPARE(first->shared(), first);
        QVERIFY(first->shared() != second->shared());
    }

    void treeOutlivesItsRootThroughAnyNode() {
        FileNodePtr root = convert(sampleTree(), "/root");
        const FileNode* sub = childNamed(root.get(), "sub");
        // shared() is not const, and the walk gives const nodes, hence the cast.
        FileNodePtr held = const_cast<FileNode*>(childNamed(sub, "b"))->shared();
        // Watches the root without keeping it. It must stay alive after its own handle is gone,
        // because "b" is still held, and expire once that last handle is dropped.
        std::weak_ptr<FileNode> watch = root;
        root.reset();
        QVERIFY(!watch.expired());
        QCOMPARE(held->path(), QByteArray("/root/sub/b"));
        QCOMPARE(held->parent()->parent()->name(), QByteArray("root"));
        held.reset();
        QVERIFY(watch.expired());
    }

    void deepChainConvertsAndFrees() {
        constexpr int depth = 100'000;
        TransferNode root("d", true, 1);
        TransferNode* tip = &root;
        // Each folder's list gets its single child before the pointer to that child is taken, and
        // does not grow afterwards, so the pointer stays valid as the chain gets longer.
        for (int level = 0; level < depth; ++level) {
            tip->children.emplace_back("d", true, 1);
            tip = &tip->children.back();
        }
        tip->children.push_back(file("leaf", 1));
        TransferNode copy = root; // copying must not recurse either
        FileNodePtr tree = convert(std::move(root), "/d");
        QCOMPARE(tree->directoryCount(), qint64(depth + 1));
        QCOMPARE(tree->fileCount(), qint64(1));
        const FileNode* node = tree.get();
        while (!node->children().empty())
            node = node->children()[0];
        // The 100,001 folders add "/d" each and the file adds "/leaf", so the path has 2 * 100,001
        // + 5 = 200,007 bytes.
        QCOMPARE(node->path().size(), qsizetype(2 * (depth + 1) + 5));
        // The original was moved away above; the copy must still have its own child.
        QCOMPARE(copy.children.size(), std::size_t(1));
    }

    void rawNamesSurvive() {
        // The byte 0xe9 is no valid UTF-8 by itself. Names are kept and compared as bytes, so a
        // way through QString would change it.
        const QByteArray name("caf\xe9\n\t name", 12);
        std::vector<TransferNode> children;
        children.push_back(file(name, 1));
        FileNodePtr root = convert(folder("/raw", std::move(children)), "/raw");
        QCOMPARE(root->children()[0]->name(), name);
        QCOMPARE(root->children()[0]->path(), QByteArray("/raw/") + name);
    }

    void childrenOfTheFileSystemRoot() {
        std::vector<TransferNode> children;
        children.push_back(file("usr", 1));
        children.push_back(TransferNode("1 other files", false, 1));
        children.back().isConsolidated = true;
        TransferNode root("/", true, 2, std::move(children));
        FileNodePtr tree = convert(std::move(root), "/");
        // Below a root called "/" a child's path gets no second slash. The consolidated node's
        // path does have two, as the next check pins down.
        QCOMPARE(tree->children()[0]->path(), QByteArray("/usr"));
        QCOMPARE(tree->children()[1]->path(), QByteArray("//__consolidated__"));
    }

    void colourChangesNotifyOnlyOnNewValues() {
        FileNodePtr root = convert(sampleTree(), "/root");
        QSignalSpy spy(root->tree().notifier(), &FileTreeNotifier::nodeChanged);
        QVERIFY(qAbs(root->assignedBrightness() - 0.55) < 1.0 / 65535); // held in 16-bit steps
        QCOMPARE(root->assignedSaturation(), 0.0);
        QVERIFY(!root->hasAssignedColor());
        // The stored step is close to 0.55 but may not equal it. Setting 0.55 again must still
        // count as no change, and so must a hue of 0, the value it already has.
        root->setAssignedBrightness(0.55);
        root->setAssignedHue(0);
        QCOMPARE(spy.count(), 0);
        root->setAssignedHue(0.25);
        root->setHasAssignedColor(true);
        root->setHasAssignedColor(true);
        // One signal for the new hue and one for the flag. The second call with true changes
        // nothing and sends none.
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(0).at(0).value<const FileNode*>(), root.get());
    }

    void treeIsFreedAsideWhenBig_data() {
        QTest::addColumn<int>("folders");
        QTest::addColumn<bool>("isBig");
        QTest::newRow("small: freed at once") << 3 << false;
        // Some 500,000 nodes: more than 16 MiB of chunks.
        QTest::newRow("big: freed on the disposer's thread") << 500 << true;
    }

    // Giving back a big tree's memory takes longer than a frame: the thread that drops its last handle
    // (the main thread, when a new scan replaces the tree on screen) leaves that to the disposer.
    void treeIsFreedAsideWhenBig() {
        QFETCH(int, folders);
        QFETCH(bool, isBig);
        FileNodePtr tree = test::buildTree(test::wideFolderRecord("wide", folders, 1000));
        // Kept as an address to ask about, not as a node to use: after the reset below it must not
        // be read through.
        const FileNode* nodes = tree->tree().root();
        QVERIFY(test::isMapped(nodes));
        // Has to exist before the tree is let go. Holding the disposer back is what makes the
        // moment visible in which a big tree is dropped but still mapped.
        test::HeldDisposer disposer;
        tree.reset();
        // Freed at once, or once the disposer gets to it (a small tree's pages may be mapped again
        // for anything meanwhile).
        QCOMPARE(test::isMapped(nodes), isBig);
        // Lets the disposer go on; only after this can a big tree's memory be expected to be gone.
        QVERIFY(disposer.release());
        if (isBig)
            QVERIFY(!test::isMapped(nodes));
    }
};

QTEST_GUILESS_MAIN(tst_FileNode)
#include "tst_FileNode.moc"
