#include "TransferNode.h"
#include "X11Session.h"
#include "model/FileNode.h"
#include "treemap/TreemapLayout.h"
#include "treemapview/TreemapCanvasView.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

// A real drag out of the treemap, driven by the X server's own pointer events, onto a text drop target
// beside it.

using namespace orvane;

namespace {

// Accepts plain text and keeps every dropped text.
class DropTarget final : public QWidget {
public:
    DropTarget() { setAcceptDrops(true); }
    QStringList dropped;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override {
        if (event->mimeData()->hasText())
            event->acceptProposedAction();
    }
    void dropEvent(QDropEvent* event) override {
        dropped << event->mimeData()->text();
        event->acceptProposedAction();
    }
};

// /data: big.bin 600, small.bin 300 (the tree is laid out left to right, largest first).
FileNodePtr makeTree() {
    std::vector<TransferNode> top;
    top.emplace_back("big.bin", false, 600);
    top.emplace_back("small.bin", false, 300);
    FileNodePtr root = TransferNode("data", true, 900, std::move(top)).toFileNode("/data");
    return root;
}

} // namespace

class tst_TreemapDrag : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void dragCarriesTheHoveredIdentifier_data() {
        QTest::addColumn<QPoint>("start");    // in the canvas
        QTest::addColumn<QByteArray>("tile"); // the tile whose identifier is carried; empty for none
        QTest::newRow("from a tile") << QPoint(100, 150) << QByteArray("big.bin");
        QTest::newRow("from the margin of a tile: empty text") << QPoint(1, 150) << QByteArray();
    }

    void dragCarriesTheHoveredIdentifier() {
        QFETCH(QPoint, start);
        QFETCH(QByteArray, tile);
        const FileNodePtr root = makeTree();

        QWidget window;
        auto* layout = new QHBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* canvas = new TreemapCanvasView;
        canvas->setFixedSize(300, 300);
        auto* target = new DropTarget;
        target->setFixedSize(200, 300);
        layout->addWidget(canvas);
        layout->addWidget(target);
        canvas->setRoot(root);
        canvas->setNodeResolver([&](const QUuid& id) {
            for (FileNode* child : root->children())
                if (child->id() == id)
                    return child->shared();
            return FileNodePtr();
        });
        canvas->setBlocks(TreemapLayout::layout(*root, QRectF(0, 0, 300, 300)));
        window.move(0, 0);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QSignalSpy drills(canvas, &TreemapCanvasView::onDrillDown);
        QVERIFY(
            test::x11::dragWithPointer(canvas->mapToGlobal(start), target->mapToGlobal(QPoint(100, 150))));
        QTRY_COMPARE(target->dropped.size(), 1);

        QString expected;
        for (const TreemapRect& block : canvas->blocks())
            if (block.name == tile)
                expected = block.nodeID.toString(QUuid::WithoutBraces).toUpper();
        QCOMPARE(target->dropped.first(), expected);
        QCOMPARE(target->dropped.first().size(), tile.isEmpty() ? 0 : 36);
        // A drag is no click.
        QCOMPARE(drills.count(), 0);
    }
};

QTEST_MAIN(tst_TreemapDrag)
#include "tst_TreemapDrag.moc"
