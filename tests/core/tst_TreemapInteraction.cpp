#include "treemap/TreemapInteraction.h"

#include <QRegularExpression>
#include <QTest>

using namespace orvane;

namespace {

TreemapRect tile(const QRectF& rect, int depth) {
    TreemapRect block;
    block.id = block.nodeID = QUuid::createUuid();
    block.rect = rect;
    block.depth = depth;
    return block;
}

// A: top-level 100 x 100 with a nested B and a 4-wide nested C; D: top-level to the right of A.
const QList<TreemapRect>& sampleBlocks() {
    static const QList<TreemapRect> blocks{
        tile({0, 0, 100, 100}, 0),
        tile({10, 40, 50, 50}, 1),
        tile({60, 40, 4, 40}, 1),
        tile({100, 0, 100, 100}, 0),
    };
    return blocks;
}

} // namespace

class tst_TreemapInteraction : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void hitTest_data() {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<int>("expected"); // index into sampleBlocks, -1 for none
        QTest::newRow("inside nested B") << QPointF(30, 60) << 1;
        QTest::newRow("on B's shrunk edge") << QPointF(12, 42) << 1;
        QTest::newRow("within 2 of B's left edge: A") << QPointF(11.9, 60) << 0;
        QTest::newRow("within 2 of B's bottom edge: A") << QPointF(30, 88.5) << 0;
        QTest::newRow("on the 4-wide C: A") << QPointF(62, 60) << 0;
        QTest::newRow("within 2 of A's left edge: none") << QPointF(1, 50) << -1;
        QTest::newRow("between A and D: none") << QPointF(99, 50) << -1;
        QTest::newRow("inside D") << QPointF(150, 50) << 3;
        QTest::newRow("outside everything") << QPointF(250, 50) << -1;
    }

    void hitTest() {
        QFETCH(QPointF, point);
        QFETCH(int, expected);
        const std::optional<qsizetype> hit = TreemapInteraction::hitTest(sampleBlocks(), point);
        QCOMPARE(hit.value_or(-1), qsizetype(expected));
    }

    void hitTestOnEmptyList() { QVERIFY(!TreemapInteraction::hitTest({}, QPointF(5, 5))); }

    void tooltipName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        const QString head = QStringLiteral("abcdefghijklmn");
        const QString tail = QStringLiteral("NOPQRSTUVWXYZ!");
        QTest::newRow("32 characters whole")
            << head + QStringLiteral("1234") + tail << head + QStringLiteral("1234") + tail;
        QTest::newRow("33 characters shortened")
            << head + QStringLiteral("12345") + tail << head + QStringLiteral("...") + tail;
        const QString smiley = QStringLiteral("\U0001F600");
        QTest::newRow("emoji count as one character")
            << smiley.repeated(33) << smiley.repeated(14) + QStringLiteral("...") + smiley.repeated(14);
        QTest::newRow("32 emoji whole") << smiley.repeated(32) << smiley.repeated(32);
    }

    void tooltipName() {
        QFETCH(QString, name);
        QTEST(TreemapInteraction::tooltipName(name), "expected");
    }

    void tooltipCenter_data() {
        QTest::addColumn<QPointF>("pointer");
        QTest::addColumn<QPointF>("expected");
        QTest::newRow("left edge, top edge") << QPointF(10, 20) << QPointF(100, 30);
        QTest::newRow("right edge") << QPointF(790, 300) << QPointF(700, 256);
        QTest::newRow("middle") << QPointF(400, 100) << QPointF(422, 56);
    }

    void tooltipCenter() {
        QFETCH(QPointF, pointer);
        QTEST(TreemapInteraction::tooltipCenter(pointer, 800), "expected");
    }

    // A tooltip 224 wide and 47 high (the widest there is) in a view 800 wide.
    void tooltipBox_data() {
        QTest::addColumn<QPointF>("center");
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<double>("viewWidth");
        QTest::addColumn<QRectF>("expected");
        const QSizeF widest(224, 47);
        QTest::newRow("fits: centred where the rule puts it")
            << QPointF(422, 56) << widest << 800.0 << QRectF(310, 32.5, 224, 47);
        QTest::newRow("narrow at the left edge: centred")
            << QPointF(100, 30) << QSizeF(120, 47) << 800.0 << QRectF(40, 6.5, 120, 47);
        QTest::newRow("wide at the left edge: moved in")
            << QPointF(100, 30) << widest << 800.0 << QRectF(0, 6.5, 224, 47);
        QTest::newRow("wide at the right edge: moved in")
            << QPointF(700, 256) << widest << 800.0 << QRectF(576, 232.5, 224, 47);
        QTest::newRow("wider than the view: at its left edge")
            << QPointF(100, 30) << widest << 150.0 << QRectF(0, 6.5, 224, 47);
        QTest::newRow("never above the top")
            << QPointF(400, 30) << QSizeF(120, 80) << 800.0 << QRectF(340, 0, 120, 80);
    }

    void tooltipBox() {
        QFETCH(QPointF, center);
        QFETCH(QSizeF, size);
        QFETCH(double, viewWidth);
        QTEST(TreemapInteraction::tooltipBox(center, size, viewWidth), "expected");
    }

    void dragText() {
        QCOMPARE(TreemapInteraction::dragText(std::nullopt), QString());
        const TreemapRect block = tile({0, 0, 10, 10}, 0);
        const QString text = TreemapInteraction::dragText(block);
        static const QRegularExpression form(
            QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
        QVERIFY2(form.match(text).hasMatch(), qPrintable(text));
        QCOMPARE(QUuid::fromString(text), block.nodeID);
    }
};

QTEST_APPLESS_MAIN(tst_TreemapInteraction)
#include "tst_TreemapInteraction.moc"
