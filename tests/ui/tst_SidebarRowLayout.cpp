#include "TestTree.h"
#include "panels/SidebarRowLayout.h"

#include <QTest>

using namespace orvane;
using namespace orvane::test;

namespace {

constexpr int Width = 230;
constexpr int ViewportHeight = 300;

// /t: a 40 (dated), b 30, c 20 (dated), d 10.
FileNodePtr folder() {
    std::vector<TransferNode> children;
    for (const auto& [name, size, dated] :
         {std::tuple{"a", 40, true}, {"b", 30, false}, {"c", 20, true}, {"d", 10, false}}) {
        TransferNode child = fileRecord(name, quint64(size));
        if (dated)
            child.lastModified = 1'700'000'000.0;
        children.push_back(std::move(child));
    }
    return buildTree(folderRecord("t", std::move(children)));
}

FileNodePtr folderOfFiles(int count) {
    std::vector<TransferNode> children;
    for (int i = 0; i < count; ++i)
        children.push_back(fileRecord("f" + QByteArray::number(i), quint64(count - i)));
    return buildTree(folderRecord("t", std::move(children)));
}

SidebarRowLayout laidOut(const FileNodePtr& root) {
    SidebarRowLayout layout;
    layout.setFolder(root.get(), {{"Total Size", "100 B"}, {"Files", "4"}, {"Folders", "1"}});
    return layout;
}

} // namespace

class tst_SidebarRowLayout : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Rows follow each other down from below the title with the same gap, each as high as its
    // texts need (a date line makes a row taller), the summary below the last.
    void rowsStackInTheFolderOrder() {
        const FileNodePtr root = folder();
        const SidebarRowLayout layout = laidOut(root);
        QCOMPARE(layout.rowCount(), 4);
        QVERIFY(layout.contentsTitleRect(Width).bottom() <= layout.rowRect(0, Width).top());
        const qreal gap = layout.rowRect(1, Width).top() - layout.rowRect(0, Width).bottom();
        QVERIFY(gap > 0);
        for (qsizetype row = 0; row < layout.rowCount(); ++row) {
            QCOMPARE(layout.row(row).node, root->children()[std::size_t(row)]->shared());
            QCOMPARE(layout.row(row).date.isEmpty(), row % 2 == 1);
            if (row > 0)
                QCOMPARE(layout.rowRect(row, Width).top() - layout.rowRect(row - 1, Width).bottom(), gap);
        }
        QVERIFY(layout.rowRect(0, Width).height() > layout.rowRect(1, Width).height());
        QCOMPARE(layout.rowRect(0, Width).height(), layout.rowRect(2, Width).height());
        QVERIFY(layout.summaryTitleRect(Width).top() >= layout.rowRect(3, Width).bottom());
        QVERIFY(layout.summaryLineRect(0, Width).top() >= layout.summaryTitleRect(Width).bottom());
        QCOMPARE(layout.summaryLineRect(1, Width).top(), layout.summaryLineRect(0, Width).bottom() + 1);
        QVERIFY(layout.contentHeight() > layout.summaryLineRect(2, Width).bottom());
    }

    void atMostFiftyRowsAndNoneWithoutAFolder() {
        QCOMPARE(laidOut(folderOfFiles(51)).rowCount(), SidebarRowLayout::MaxRows);
        QCOMPARE(laidOut(folderOfFiles(50)).rowCount(), 50);
        const SidebarRowLayout empty = laidOut({});
        QCOMPARE(empty.rowCount(), 0);
        QVERIFY(empty.summaryLines().isEmpty());
        QVERIFY(empty.contentHeight() < laidOut(folderOfFiles(0)).contentHeight());
        QCOMPARE(empty.rowAt(QPointF(Width / 2.0, 40), Width), -1);
    }

    // Each row takes its whole rounded background, edges included, and nothing else: not the inset
    // beside it, the gap below it, the titles or the summary.
    void rowAtTheEdges_data() {
        QTest::addColumn<QPointF>("pos");
        QTest::addColumn<int>("expected"); // a row, or -1
        const SidebarRowLayout layout = laidOut(folder());
        for (const int row : {0, 2, 3}) {
            const QRectF rect = layout.rowRect(row, Width);
            const QByteArray name = "row " + QByteArray::number(row);
            QTest::newRow(name + ", top left") << rect.topLeft() << row;
            QTest::newRow(name + ", bottom right") << rect.bottomRight() << row;
            QTest::newRow(name + ", above") << rect.topLeft() + QPointF(5, -1) << -1;
            QTest::newRow(name + ", below") << rect.bottomLeft() + QPointF(5, 1) << -1;
            QTest::newRow(name + ", in the inset") << QPointF(rect.left() - 1, rect.center().y()) << -1;
            QTest::newRow(name + ", past the right") << QPointF(rect.right() + 1, rect.center().y()) << -1;
        }
        QTest::newRow("the title") << QPointF(Width / 2.0, 5) << -1;
        QTest::newRow("a summary line") << QPointF(layout.summaryLineRect(0, Width).center()) << -1;
        QTest::newRow("past the content") << QPointF(Width / 2.0, layout.contentHeight() + 10) << -1;
    }

    void rowAtTheEdges() {
        QFETCH(QPointF, pos);
        QFETCH(int, expected);
        QCOMPARE(laidOut(folder()).rowAt(pos, Width), qsizetype(expected));
    }

    // Showing a row scrolls as little as it can: not at all while the row and the inset around it
    // are in view, else until its top or its bottom edge (with the inset) meets the viewport's.
    void scrollShowingARow_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("scroll");
        QTest::addColumn<QString>("expected"); // "kept", "top" or "bottom"
        const SidebarRowLayout layout = laidOut(folderOfFiles(50));
        const auto top = [&](int row) { return int(layout.rowRect(row, Width).top()); };
        const auto centre = [&](int row) { return int(layout.rowRect(row, Width).center().y()); };
        QTest::newRow("in view") << 10 << top(10) - 100 << "kept";
        QTest::newRow("above the view") << 2 << top(2) + 5 << "top";
        QTest::newRow("its inset above the view") << 5 << top(5) - SidebarRowLayout::ListInset + 1 << "top";
        QTest::newRow("below the view") << 30 << 0 << "bottom";
        QTest::newRow("half out at the bottom") << 15 << centre(15) - ViewportHeight << "bottom";
        QTest::newRow("the first, from far below") << 0 << 600 << "top";
    }

    void scrollShowingARow() {
        QFETCH(int, row);
        QFETCH(int, scroll);
        QFETCH(QString, expected);
        const SidebarRowLayout layout = laidOut(folderOfFiles(50));
        const QRectF rect = layout.rowRect(row, Width);
        const int shown = layout.scrollShowing(row, scroll, ViewportHeight);
        // The row with its inset is wholly in view...
        QVERIFY(rect.top() - SidebarRowLayout::ListInset >= shown);
        QVERIFY(rect.top() + rect.height() + SidebarRowLayout::ListInset <= shown + ViewportHeight);
        // ...at the scroll asked for, or at the edge it came in from.
        if (expected == "kept")
            QCOMPARE(shown, scroll);
        else if (expected == "top")
            QCOMPARE(shown, int(rect.top()) - SidebarRowLayout::ListInset);
        else
            QCOMPARE(shown + ViewportHeight, int(rect.top() + rect.height()) + SidebarRowLayout::ListInset);
    }
};

QTEST_MAIN(tst_SidebarRowLayout)
#include "tst_SidebarRowLayout.moc"
