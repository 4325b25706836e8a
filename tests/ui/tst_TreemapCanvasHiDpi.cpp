#include "TreemapCanvasFixture.h"
#include "style/Icons.h"

#include <QTest>

// The canvas on a screen of pixel ratio 2: its layers are drawn at that ratio, not scaled up.

using namespace orvane;
using namespace orvane::test;

class tst_TreemapCanvasHiDpi : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Icons::installTheme(); }

    void layersAtTheScreensPixelRatio_data() {
        QTest::addColumn<QPointF>("pointer"); // outside the view for no hover
        QTest::newRow("no focus") << QPointF(-1, -1);
        QTest::newRow("nested file hovered") << QPointF(150, 150);
        QTest::newRow("top-level tile hovered") << QPointF(500, 100);
    }

    void layersAtTheScreensPixelRatio() {
        QFETCH(QPointF, pointer);
        const Fixture fixture = makeFixture();
        TreemapCanvasView view;
        loadFixture(view, fixture);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(waitForTiles(view));
        QCOMPARE(view.devicePixelRatioF(), 2.0);

        moveTo(view, {700, 100});
        (void)view.grab();
        if (pointer.x() >= 0)
            moveTo(view, pointer);
        const QImage shown = view.grab().toImage();
        QCOMPARE(shown.size(), QSize(1600, 600));
        // A layer drawn at ratio 1 and scaled up would differ along every edge and in every text.
        QCOMPARE(differingFromFullPass(view), 0);
    }
};

int main(int argc, char* argv[]) {
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication application(argc, argv);
    tst_TreemapCanvasHiDpi test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_TreemapCanvasHiDpi.moc"
