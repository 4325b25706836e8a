/*
 * Checks the bar that shows the path to the current folder as a row of clickable crumbs with
 * chevrons between them. The tests build a chain of nested folders in memory, hand it to the bar
 * and read the result back from its layout and child widgets. Replaced crumbs may still wait for
 * deletion, so the two reading helpers first deliver the deferred deletes. Only the tests that
 * click or measure show the bar, as they need real geometry.
 */
#include "TransferNode.h"
#include "app/BreadcrumbBar.h"
#include "model/FileNode.h"
#include "style/Icons.h"
#include "style/Theme.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QTest>

using namespace orvane;

namespace {

// The folders of the chain /scan/root/level1/level2/..., from the root down: `depth` nodes in all.
QList<FileNodePtr> chain(int depth) {
    // `tip` points into the `children` of the folder above it. That list gets only this one entry,
    // so it never grows again and the pointer stays valid.
    TransferNode root("root", true, 1);
    TransferNode* tip = &root;
    for (int level = 1; level < depth; ++level) {
        tip->children.push_back(TransferNode("level" + QByteArray::number(level), true, 1));
        tip = &tip->children.back();
    }
    // The move hands the whole chain over; neither `root` nor `tip` is used after it.
    FileNodePtr node = std::move(root).toFileNode("/scan/root");
    QList<FileNodePtr> nodes;
    // A depth of 0 still builds the root but adds nothing, so the list is empty; a depth of 3
    // gives root, level1 and level2. The check for children keeps the last step from going below
    // the deepest folder.
    for (int level = 0; level < depth; ++level) {
        nodes << node;
        if (!node->children().empty())
            node = node->children().front()->shared();
    }
    return nodes;
}

// The bar's items in layout order: "crumb:<name>", "chevron", and "spacer" for a stretch.
QStringList itemsOf(BreadcrumbBar& bar) {
    // deleteLater() only posts an event, and the test function does not return to an event loop
    // that would handle it, so it is delivered here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList items;
    QLayout* layout = bar.layout();
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        // The spacer is tested last, and anything unknown becomes "other" instead of being
        // skipped, so that an extra item makes the comparison fail.
        if (auto* crumb = qobject_cast<QAbstractButton*>(item->widget()))
            items << QStringLiteral("crumb:") + crumb->text();
        else if (item->widget() && item->widget()->objectName() == QLatin1String("chevron"))
            items << QStringLiteral("chevron");
        else if (item->spacerItem() && item->expandingDirections() & Qt::Horizontal)
            items << QStringLiteral("spacer");
        else
            items << QStringLiteral("other");
    }
    return items;
}

// The buttons come in the order of the bar's child widgets, not of its layout. Tests that index
// the result rely on crumbs being created from the root down.
QList<QAbstractButton*> crumbsOf(BreadcrumbBar& bar) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return bar.findChildren<QAbstractButton*>();
}

} // namespace

class tst_BreadcrumbBar : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Icons::installTheme(); }

    void crumbsAndChevrons_data() {
        QTest::addColumn<int>("depth");
        QTest::addColumn<QStringList>("items");
        // An empty path leaves just the stretch, with no crumb and no chevron.
        QTest::newRow("none") << 0 << QStringList{"spacer"};
        QTest::newRow("scan root only") << 1 << QStringList{"crumb:root", "spacer"};
        QTest::newRow("three") << 3 << QStringList{"crumb:root", "chevron",      "crumb:level1",
                                                   "chevron",    "crumb:level2", "spacer"};
    }

    void crumbsAndChevrons() {
        QFETCH(int, depth);
        QFETCH(QStringList, items);
        BreadcrumbBar bar;
        bar.setNodes(chain(depth));
        QCOMPARE(itemsOf(bar), items);
        for (QLabel* chevron : bar.findChildren<QLabel*>(QStringLiteral("chevron")))
            QVERIFY(!chevron->pixmap().isNull());
    }

    void onlyTheLastCrumbIsBoldAndPrimary() {
        BreadcrumbBar bar;
        bar.setNodes(chain(3));
        const QList<QAbstractButton*> crumbs = crumbsOf(bar);
        QCOMPARE(crumbs.size(), 3);
        for (qsizetype i = 0; i < crumbs.size(); ++i) {
            const bool isLast = i == crumbs.size() - 1;
            const QFont font = crumbs[i]->font();
            QCOMPARE(font.pixelSize(), 12);
            // The last crumb is the current folder, the only one that is set apart from the
            // folders above it.
            QCOMPARE(font.weight(), isLast ? QFont::Bold : QFont::Normal);
            QCOMPARE(font.letterSpacingType(), QFont::AbsoluteSpacing);
            // Letter spacing is kept in 1/64 pixel steps.
            QVERIFY(qAbs(font.letterSpacing() - -0.2) < 1.0 / 64);
            QCOMPARE(crumbs[i]->palette().color(QPalette::ButtonText),
                     isLast ? Theme::primary() : Theme::secondary());
        }
    }

    void clickReportsTheCrumbsIndex_data() {
        QTest::addColumn<int>("clicked");
        QTest::newRow("scan root") << 0;
        QTest::newRow("middle") << 1;
        QTest::newRow("current folder") << 2;
    }

    void clickReportsTheCrumbsIndex() {
        QFETCH(int, clicked);
        QList<qsizetype> taps;
        BreadcrumbBar bar;
        // Collecting the indexes in a list also shows a signal sent twice or not at all, which a
        // single variable would hide.
        QObject::connect(&bar, &BreadcrumbBar::onTap, &bar, [&taps](qsizetype index) { taps << index; });
        bar.setNodes(chain(3));
        bar.resize(600, 30);
        bar.show();
        // The crumbs get their final positions only when the bar is shown, and the click is aimed
        // at the crumb's centre.
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QTest::mouseClick(crumbsOf(bar)[clicked], Qt::LeftButton);
        QCOMPARE(taps, QList<qsizetype>{clicked});
    }

    void crumbsArePackedAtTheLeft() {
        BreadcrumbBar bar;
        bar.setNodes(chain(2));
        bar.resize(600, 30);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        const QList<QAbstractButton*> crumbs = crumbsOf(bar);
        QCOMPARE(crumbs.first()->x(), 0);
        // Half the bar's width: if the crumbs shared the spare room instead of leaving it to the
        // stretch, the last one would reach beyond it.
        QVERIFY(crumbs.last()->geometry().right() < 300);
        // With room to spare every name is shown whole.
        for (QAbstractButton* crumb : crumbs)
            QVERIFY(crumb->width() >= QFontMetricsF(crumb->font()).horizontalAdvance(crumb->text()));
    }

    void newNodesReplaceTheCrumbs() {
        BreadcrumbBar bar;
        bar.setNodes(chain(3));
        // A shorter path has to remove crumbs and chevrons as well; the one crumb left is first
        // and last at once, so it is bold.
        bar.setNodes(chain(1));
        QCOMPARE(itemsOf(bar), (QStringList{"crumb:root", "spacer"}));
        QCOMPARE(crumbsOf(bar).size(), 1);
        QCOMPARE(crumbsOf(bar).first()->font().weight(), QFont::Bold);
    }

    void tappingACrumbThatRebuildsTheBarIsSafe() {
        // The host answers a tap by handing the bar a shorter path, which replaces the clicked crumb.
        QList<FileNodePtr> nodes = chain(3);
        // Declared after `nodes`, which the handler below uses by reference, so the bar is
        // destroyed first.
        BreadcrumbBar host;
        QObject::connect(&host, &BreadcrumbBar::onTap, &host,
                         [&](qsizetype index) { host.setNodes(nodes.mid(0, index + 1)); });
        host.setNodes(nodes);
        host.resize(600, 30);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // The handler runs while this crumb is still delivering its own click, so the bar must not
        // delete it on the spot. Index 0 keeps nodes.mid(0, 1), the root alone.
        QTest::mouseClick(crumbsOf(host)[0], Qt::LeftButton);
        QCOMPARE(itemsOf(host), (QStringList{"crumb:root", "spacer"}));
    }
};

QTEST_MAIN(tst_BreadcrumbBar)
#include "tst_BreadcrumbBar.moc"
