#include "TreemapCanvasFixture.h"
#include "style/Icons.h"
#include "treemapview/TreemapPainter.h"

#include <QPainter>
#include <QTest>

#include <thread>

// The painter on its own: plain inputs in, pixels out, on whichever thread draws.

using namespace orvane;
using namespace orvane::test;

namespace {

constexpr QSize CanvasSize(800, 300);

QImage drawn(const Fixture& fixture, const TreemapPainter::Highlight& highlight, const QRectF& region = {}) {
    QImage image(CanvasSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const TreemapPainter::NodeResolver lookup = [&](const QUuid& id) { return fixture.lookup.value(id); };
    TreemapPainter().draw(painter, fixture.blocks, lookup, highlight, region);
    return image;
}

} // namespace

class tst_TreemapPainter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Icons::installTheme(); }

    void drawsTheSameOnAnotherThread_data() {
        QTest::addColumn<QByteArray>("hovered");  // empty for none
        QTest::addColumn<QByteArray>("selected"); // empty for none
        QTest::newRow("no focus") << QByteArray() << QByteArray();
        QTest::newRow("hovered folder") << QByteArray("docs") << QByteArray();
        QTest::newRow("hover and selection") << QByteArray("movie.mkv") << QByteArray("report.pdf");
    }

    void drawsTheSameOnAnotherThread() {
        QFETCH(QByteArray, hovered);
        QFETCH(QByteArray, selected);
        const Fixture fixture = makeFixture();
        TreemapPainter::Highlight highlight;
        if (!hovered.isEmpty())
            highlight.hoveredID = fixture.block(hovered).id;
        if (!selected.isEmpty())
            highlight.selectedID = fixture.block(selected).nodeID;

        const QImage here = drawn(fixture, highlight);
        QImage there;
        // A plain thread, whose join ThreadSanitizer sees (it cannot see QThread::wait's).
        std::thread([&] { there = drawn(fixture, highlight); }).join();
        QCOMPARE(there, here);
        // Something was drawn: the tiles are not all background.
        QVERIFY(here != drawn(fixture, highlight, QRectF(-10, -10, 1, 1)));
    }

    // Only tiles meeting the region are drawn, each of them whole.
    void regionPicksTheTiles() {
        const Fixture fixture = makeFixture();
        const QImage full = drawn(fixture, {});
        const QImage movieOnly = drawn(fixture, {}, fixture.block("movie.mkv").rect);
        QCOMPARE(movieOnly.pixel(500, 150), full.pixel(500, 150));
        QCOMPARE(movieOnly.pixel(450, 20), full.pixel(450, 20)); // its label
        QVERIFY(qAlpha(full.pixel(200, 150)) > 0);
        QCOMPARE(qAlpha(movieOnly.pixel(200, 150)), 0); // inside docs, which lies beside the region
    }
};

QTEST_MAIN(tst_TreemapPainter)
#include "tst_TreemapPainter.moc"
