/*
 * Tests the main view between the app state and the treemap canvas: which changes compute a new
 * layout, how the area follows the side panels, and how selection, hover and navigation pass both
 * ways. Before each test a fresh AppState is given a small fixed tree and drilled down to its
 * root; the test then creates the view on that state, mostly through showView(). A QSignalSpy on
 * layoutComputed, set up after the first showing where later layouts are counted, tells a new
 * layout from a mere repaint. The panel animation is stepped by a hand-driven clock, so its frames
 * do not depend on real time.
 */
#include "FakeSystemServices.h"
#include "TransferNode.h"
#include "TreemapCanvasFixture.h"
#include "app/MainContentView.h"
#include "model/FileNode.h"
#include "state/AppState.h"
#include "style/Icons.h"
#include "treemapview/TreemapCanvasView.h"

#include <QAbstractAnimation>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace orvane;
using orvane::test::differingFromFullPass;

namespace {

// A panel's place holds the panel and one divider pixel.
constexpr int PlaceWidth = MainContentView::PanelWidth + 1;
constexpr int Inset = MainContentView::TreemapInset;

// /data: docs/ (report.pdf 600, notes.txt 200, sub/ (x 100)), movie.mkv 300, empty/
FileNodePtr makeTree() {
    // Built from the leaves up, because a child list is moved into its folder. The folder sizes
    // are passed in as sums: docs is 600 + 200 + 100 = 900, and data is 900 + 300 + 0 = 1200.
    std::vector<TransferNode> sub;
    sub.emplace_back("x", false, 100);
    std::vector<TransferNode> docs;
    docs.emplace_back("report.pdf", false, 600);
    docs.emplace_back("notes.txt", false, 200);
    docs.emplace_back("sub", true, 100, std::move(sub));
    std::vector<TransferNode> top;
    top.emplace_back("docs", true, 900, std::move(docs));
    top.emplace_back("movie.mkv", false, 300);
    top.emplace_back("empty", true, 0);
    FileNodePtr root = TransferNode("data", true, 1200, std::move(top)).toFileNode("/data");
    root->sortBySize();
    return root;
}

// Looks among the direct children only, so x is not found from data. Gives an empty pointer when
// no name matches.
FileNodePtr child(const FileNodePtr& parent, QByteArrayView name) {
    for (FileNode* node : parent->children())
        if (node->nameView() == name)
            return node->shared();
    return {};
}

// Moves every animation on by hand: time passes only when the test says so.
class ManualAnimationDriver final : public QAnimationDriver {
public:
    // Takes over the timing of the animations as soon as it is constructed, so a test creates it
    // only when it is ready to step them itself.
    ManualAnimationDriver() { install(); }
    qint64 elapsed() const override { return m_elapsed; }
    void advanceBy(int milliseconds) {
        // Raised before advance(), which makes the animations read elapsed().
        m_elapsed += milliseconds;
        advance();
    }

protected:
    // The animation timer counts from 0 whenever it starts again.
    void start() override {
        m_elapsed = 0;
        QAnimationDriver::start();
    }

private:
    qint64 m_elapsed = 0;
};

} // namespace

class tst_MainContentView : public QObject {
    Q_OBJECT

    test::FakeSystemServices m_services;
    // The view is constructed on *m_state and declared after it, so it is also destroyed first
    // when the members go.
    std::unique_ptr<AppState> m_state;
    FileNodePtr m_root;
    std::unique_ptr<MainContentView> m_view;

    // The view at 1000 x 600 with both panels, shown.
    void showView() {
        m_view = std::make_unique<MainContentView>(*m_state, m_services.fileManager, m_services.clipboard);
        m_view->resize(1000, 600);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    }

private Q_SLOTS:
    void initTestCase() { Icons::installTheme(); }

    void init() {
        // A new state for each test, so that no selection, hover, collector item or hidden panel
        // carries over. The fake services are shared by the tests.
        m_state = std::make_unique<AppState>(m_services.trash);
        m_root = makeTree();
        m_state->rebuildNodeLookup(m_root);
        m_state->drillDown(m_root);
        QCOMPARE(m_state->currentRoot(), m_root);
    }

    void cleanup() {
        // The view goes first, as it works on the state.
        m_view.reset();
        m_state.reset();
    }

    void firstLayoutWhenShown() {
        m_view = std::make_unique<MainContentView>(*m_state, m_services.fileManager, m_services.clipboard);
        QSignalSpy layouts(m_view.get(), &MainContentView::layoutComputed);
        m_view->resize(1000, 600);
        // The resize alone lays nothing out: without a showing there are no blocks and the size is
        // 0 x 0.
        QVERIFY(m_view->blocks().isEmpty());
        QCOMPARE(m_view->treemapSize(), QSizeF(0, 0));
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));

        // The resize before the showing and the showing itself add up to one layout, not two.
        QCOMPARE(layouts.count(), 1);
        // The width loses two panel places and two insets, the height just the two insets: the
        // panels stand beside the area, not above or below it.
        const QSizeF area(1000 - 2 * PlaceWidth - 2 * Inset, 600 - 2 * Inset);
        QCOMPARE(m_view->treemapSize(), area);
        QCOMPARE(QSizeF(m_view->canvas()->size()), area);
        QCOMPARE(m_view->canvas()->mapTo(m_view.get(), QPoint(0, 0)), QPoint(PlaceWidth + Inset, Inset));
        // The root's children in pre-order: docs, report.pdf, notes.txt, sub, x, movie.mkv (empty has no
        // size).
        QCOMPARE(m_view->blocks().size(), 6);
        // docs comes first because the tree is sorted by size: 900 before 300.
        QCOMPARE(m_view->blocks().first().nodeID, child(m_root, "docs")->id());
        QCOMPARE(m_view->canvas()->blocks(), m_view->blocks());
        QCOMPARE(m_view->canvas()->root(), m_root);
    }

    // What lays the tree out again, and what only repaints.
    void layoutMoments_data() {
        QTest::addColumn<QString>("action");
        // layouts is the number of layoutComputed signals the action causes; sameSize tells
        // whether treemapSize() is the same afterwards. A drill-down has 1 and true: other tiles
        // in the same area.
        QTest::addColumn<int>("layouts");
        QTest::addColumn<bool>("sameSize");
        QTest::newRow("window resized") << "resize" << 1 << false;
        QTest::newRow("resized to the same size") << "same size" << 0 << true;
        QTest::newRow("drill-down") << "drill down" << 1 << true;
        QTest::newRow("the same root again") << "same root" << 0 << true;
        QTest::newRow("hover from the state") << "hover" << 0 << true;
        QTest::newRow("hover on the canvas") << "canvas hover" << 0 << true;
        QTest::newRow("selection") << "select" << 0 << true;
        QTest::newRow("collection") << "collect" << 0 << true;
    }

    void layoutMoments() {
        QFETCH(QString, action);
        showView();
        // Created after showView(), so the layout of the first showing is not counted.
        QSignalSpy layouts(m_view.get(), &MainContentView::layoutComputed);
        const QSizeF sizeBefore = m_view->treemapSize();
        const FileNodePtr docs = child(m_root, "docs");
        if (action == QLatin1String("resize")) {
            m_view->resize(1100, 700);
        } else if (action == QLatin1String("same size")) {
            m_view->resize(1000, 600);
        } else if (action == QLatin1String("drill down")) {
            m_state->drillDown(docs);
        } else if (action == QLatin1String("same root")) {
            // Index 0 is the root, which is already the one shown.
            m_state->navigateTo(0);
        } else if (action == QLatin1String("hover")) {
            m_state->setHoveredNode(docs);
        } else if (action == QLatin1String("canvas hover")) {
            // 40 to the right and 12 down from the tile's corner is in the header strip of docs,
            // clear of the tiles inside it, so the hovered node is docs itself.
            const QPointF point = m_view->blocks().first().rect.topLeft() + QPointF(40, 12);
            QMouseEvent move(QEvent::MouseMove, point, m_view->canvas()->mapToGlobal(point), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            // Sent straight to the canvas, so it has been handled when the call returns and the
            // real pointer plays no part.
            QApplication::sendEvent(m_view->canvas(), &move);
            QCOMPARE(m_state->hoveredNode(), docs);
        } else if (action == QLatin1String("select")) {
            m_state->setSelectedNode(child(m_root, "movie.mkv"));
        } else if (action == QLatin1String("collect")) {
            m_state->addToCollector(docs);
            QCOMPARE(m_state->collectorItems().size(), 1);
        }
        // Compared with the "layouts" column, which holds int; QTEST needs the same type on both
        // sides, hence the cast.
        QTEST(int(layouts.count()), "layouts");
        QFETCH(bool, sameSize);
        QCOMPARE(m_view->treemapSize() == sizeBefore, sameSize);
        QCOMPARE(m_view->treemapSize(), QSizeF(m_view->canvas()->size()));
    }

    void drillDownLaysOutTheNewFolderAtOnce() {
        showView();
        const FileNodePtr docs = child(m_root, "docs");
        m_state->drillDown(docs);
        QCOMPARE(m_view->root(), docs);
        QCOMPARE(m_view->canvas()->root(), docs);
        QCOMPARE(m_view->blocks().size(), 4); // report.pdf, notes.txt, sub, x
        QCOMPARE(m_view->blocks().first().nodeID, child(docs, "report.pdf")->id());
        // The children of the shown folder fill the whole area from the corner.
        QCOMPARE(m_view->blocks().first().rect.topLeft(), QPointF(0, 0));
    }

    void rootOfSizeZeroShowsAnEmptyArea() {
        showView();
        QSignalSpy layouts(m_view.get(), &MainContentView::layoutComputed);
        m_state->drillDown(child(m_root, "empty"));
        // An empty folder still gets its one layout; it just has no tiles. Without it the tiles of
        // data would stay in view.
        QCOMPARE(layouts.count(), 1);
        QVERIFY(m_view->blocks().isEmpty());
        QVERIFY(m_view->canvas()->blocks().isEmpty());
    }

    void hidingThePanelsWidensTheArea_data() {
        QTest::addColumn<bool>("sidebar");
        QTest::newRow("sidebar") << true;
        QTest::newRow("detail panel") << false;
    }

    void hidingThePanelsWidensTheArea() {
        QFETCH(bool, sidebar);
        showView();
        QWidget* place = sidebar ? m_view->sidebarPlace() : m_view->detailPlace();
        const auto setShown = [&](bool show) {
            sidebar ? m_state->setShowSidebar(show) : m_state->setShowDetailPanel(show);
        };
        // Counts from here on: hiding the panel makes 1, showing it again 2, and the frames in
        // between must add none.
        QSignalSpy layouts(m_view.get(), &MainContentView::layoutComputed);
        const double widthBefore = m_view->treemapSize().width();
        const QList<TreemapRect> blocksBefore = m_view->blocks();
        // Every frame on the way, 3 ms apart: the treemap area fills exactly what the panels leave, so
        // there is neither a strip of nothing nor a panel over the tiles; the tiles stay those of the one
        // layout for the size the area comes to, and end drawn exactly as that layout is.
        ManualAnimationDriver time;
        // Steps through 100 frames of 3 ms, 300 ms in all, which has to outlast the animation,
        // since the checks after the loop are about the state at rest.
        const auto followToTheEnd = [&](bool shown, int layoutCount) {
            // Read before the first step: the canvas still has its old width, while treemapSize()
            // already is the size it is heading for.
            const double from = m_view->canvas()->width();
            const double to = m_view->treemapSize().width();
            int between = 0;
            for (int step = 0; step < 100; ++step) {
                QCoreApplication::processEvents(); // the animation registers with the timer from here
                time.advanceBy(3);
                const QRect area = m_view->treemapArea()->geometry();
                QCOMPARE(area.left(), m_view->sidebarPlace()->geometry().right() + 1);
                QCOMPARE(area.right() + 1, m_view->detailPlace()->x());
                QCOMPARE(layouts.count(), layoutCount);
                const double canvasWidth = m_view->canvas()->width();
                // Counts the frames in which the width is strictly between start and end.
                between += canvasWidth > std::min(from, to) && canvasWidth < std::max(from, to);
            }
            // An animation of T ms has about T / 3 frames at 3 ms each, so T / 6 asks for more
            // than half of them to be on the way. A panel that jumps to its end gives 0 and fails.
            QVERIFY2(between > MainContentView::PanelAnimationMs / 6, qPrintable(QString::number(between)));
            QCOMPARE(place->isVisible(), shown);
            QCOMPARE(QSizeF(m_view->canvas()->size()), m_view->treemapSize());
            QCOMPARE(differingFromFullPass(*m_view->canvas()), 0);
        };

        setShown(false);
        // The layout for the final size is there at once, before a frame has passed, and one
        // PlaceWidth wider.
        QCOMPARE(layouts.count(), 1);
        QCOMPARE(m_view->treemapSize().width(), widthBefore + PlaceWidth);
        QVERIFY(m_view->blocks() != blocksBefore);
        // Still visible, because it has to be seen sliding out; it is hidden at the end of the
        // animation.
        QVERIFY(place->isVisible());
        followToTheEnd(false, 1);
        // A failed QCOMPARE in the lambda returns from the lambda alone, so the test has to ask
        // before it goes on.
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(m_view->treemapArea()->x(), sidebar ? 0 : PlaceWidth);

        setShown(true);
        QCOMPARE(layouts.count(), 2);
        QCOMPARE(m_view->treemapSize().width(), widthBefore);
        // The same root in the same size must give the same tiles as before the panel was hidden.
        QCOMPARE(m_view->blocks(), blocksBefore);
        followToTheEnd(true, 2);
        QCOMPARE(place->x(), sidebar ? 0 : 1000 - PlaceWidth);
    }

    // Covers both ways a hidden view learns of a panel: the sidebar is off before the view is
    // constructed, the detail panel is turned off afterwards. Neither may wait for an animation.
    void panelsFollowTheStateAtOnceWhileHidden() {
        m_state->setShowSidebar(false);
        m_view = std::make_unique<MainContentView>(*m_state, m_services.fileManager, m_services.clipboard);
        m_view->resize(1000, 600);
        // isVisibleTo() asks whether the place would show if the view did. isVisible() would be
        // false here in any case, since the view itself is not shown yet.
        QVERIFY(!m_view->sidebarPlace()->isVisibleTo(m_view.get()));
        m_state->setShowDetailPanel(false);
        QVERIFY(!m_view->detailPlace()->isVisibleTo(m_view.get()));
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        // With both panels gone, nothing but the insets is taken off, and no place is left over
        // from an animation.
        QCOMPARE(m_view->treemapSize(), QSizeF(1000 - 2 * Inset, 600 - 2 * Inset));
    }

    void panelContentFillsItsPlace() {
        showView();
        auto* sidebar = new QWidget;
        m_view->setSidebar(sidebar);
        auto* detail = new QWidget;
        m_view->setDetailPanel(detail);
        QCOMPARE(sidebar->parentWidget(), m_view->sidebarPlace());
        // The panel gets the full height of 600, without the insets, which belong to the treemap
        // area.
        QCOMPARE(sidebar->geometry(), QRect(0, 0, MainContentView::PanelWidth, 600));
        // The divider lies between the panel and the treemap area.
        QCOMPARE(detail->geometry(), QRect(1, 0, MainContentView::PanelWidth, 600));
        // A QPointer turns null when its widget is deleted, so this checks that the replaced panel
        // is deleted within setSidebar(), not merely unparented or left for the event loop.
        QPointer<QWidget> replaced = sidebar;
        m_view->setSidebar(new QWidget);
        QVERIFY(!replaced);
    }

    void canvasFollowsTheState() {
        showView();
        TreemapCanvasView* canvas = m_view->canvas();
        // At the top folder there is nothing to go up to; after drillDown(docs) there is, and
        // navigateUp() takes it away again.
        QVERIFY(!canvas->canNavigateUp());
        QVERIFY(!canvas->selectedNodeID());
        const FileNodePtr docs = child(m_root, "docs");
        m_state->drillDown(docs);
        QVERIFY(canvas->canNavigateUp());
        const FileNodePtr report = child(docs, "report.pdf");
        m_state->setSelectedNode(report);
        QCOMPARE(canvas->selectedNodeID(), std::optional<QUuid>(report->id()));
        m_state->navigateUp();
        QVERIFY(!canvas->canNavigateUp());
    }

    void canvasRequestsReachTheState() {
        showView();
        TreemapCanvasView* canvas = m_view->canvas();
        const FileNodePtr docs = child(m_root, "docs");

        // A real click on the folder's header strip drills into it.
        const QPointF header = m_view->blocks().first().rect.topLeft() + QPointF(40, 12);
        // This one goes through the mouse handling of the canvas. The requests below are emitted
        // by hand and test just their connection to the state.
        QTest::mouseClick(canvas, Qt::LeftButton, {}, header.toPoint());
        QCOMPARE(m_state->currentRoot(), docs);

        Q_EMIT canvas->onNavigateUp();
        QCOMPARE(m_state->currentRoot(), m_root);
        Q_EMIT canvas->onHover(docs);
        QCOMPARE(m_state->hoveredNode(), docs);
        // An empty node is how the canvas reports that no tile is hovered; it must clear the
        // state's node, not be ignored.
        Q_EMIT canvas->onHover({});
        QCOMPARE(m_state->hoveredNode(), FileNodePtr());
        Q_EMIT canvas->onCollect(docs);
        QCOMPARE(m_state->collectorItems().size(), 1);
        Q_EMIT canvas->onDrillDown(docs);
        QCOMPARE(m_state->currentRoot(), docs);
    }

    // A navigation clears the hovered node; the tile that then lies under the resting pointer is
    // reported again, so the detail panel and the canvas agree.
    void hoverFollowsNavigationUnderARestingPointer() {
        showView();
        TreemapCanvasView* canvas = m_view->canvas();
        const FileNodePtr docs = child(m_root, "docs");
        const QPointF point = m_view->blocks().first().rect.topLeft() + QPointF(40, 12);
        QMouseEvent move(QEvent::MouseMove, point, canvas->mapToGlobal(point), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(canvas, &move);
        QCOMPARE(m_state->hoveredNode(), docs);

        m_state->drillDown(docs);
        // Asked of the new tiles at the same point, so the test need not know which child of docs
        // the layout puts there.
        const std::optional<TreemapRect> under = canvas->tiles().hitTest(point);
        QVERIFY(under);
        // Retried, because the report may come after drillDown() has returned.
        QTRY_COMPARE(m_state->hoveredNode(), m_state->nodeById(under->nodeID));
        QCOMPARE(canvas->hoveredBlock()->id, under->id);

        m_state->navigateUp();
        // Back in data, the header of docs lies under the same point again, and the pointer has
        // not moved in between.
        QTRY_COMPARE(m_state->hoveredNode(), docs);
        QCOMPARE(canvas->hoveredBlock()->nodeID, docs->id());
    }

    void selectionRule_data() {
        QTest::addColumn<QByteArray>("preselected"); // empty for none
        QTest::addColumn<QByteArray>("clicked");
        QTest::addColumn<QByteArray>("selected"); // afterwards; empty for none
        QTest::addColumn<QByteArray>("root");
        QTest::newRow("file selects")
            << QByteArray() << QByteArray("movie.mkv") << QByteArray("movie.mkv") << QByteArray("data");
        // Clicking the selected file works as a toggle: movie.mkv before, nothing after.
        QTest::newRow("same file again clears")
            << QByteArray("movie.mkv") << QByteArray("movie.mkv") << QByteArray() << QByteArray("data");
        // A folder is never selected by the click; the root changes from data to docs instead.
        QTest::newRow("folder drills down")
            << QByteArray() << QByteArray("docs") << QByteArray() << QByteArray("docs");
    }

    void selectionRule() {
        QFETCH(QByteArray, preselected);
        QFETCH(QByteArray, clicked);
        QFETCH(QByteArray, selected);
        QFETCH(QByteArray, root);
        showView();
        if (!preselected.isEmpty())
            m_state->setSelectedNode(child(m_root, preselected));
        m_view->select(child(m_root, clicked));
        // Looked up from m_root, which stays the top folder even when the click has drilled into
        // docs.
        QCOMPARE(m_state->selectedNode(), selected.isEmpty() ? FileNodePtr() : child(m_root, selected));
        QCOMPARE(m_state->currentRoot()->name(), root);
    }

    void selectingAnotherFileMovesTheSelection() {
        showView();
        const FileNodePtr docs = child(m_root, "docs");
        m_state->drillDown(docs);
        m_view->select(child(docs, "report.pdf"));
        // A different file replaces the selection in one step; clearing is for a second click on
        // the same file.
        m_view->select(child(docs, "notes.txt"));
        QCOMPARE(m_state->selectedNode(), child(docs, "notes.txt"));
    }

    void detailNodePrefersTheHoveredOne() {
        showView();
        const FileNodePtr movie = child(m_root, "movie.mkv");
        const FileNodePtr docs = child(m_root, "docs");
        // The hovered node comes first, then the selected one, then none; the steps below go
        // through that order and back, and ending the hover brings the selection back.
        QCOMPARE(m_view->detailNode(), FileNodePtr());
        m_state->setSelectedNode(movie);
        QCOMPARE(m_view->detailNode(), movie);
        m_state->setHoveredNode(docs);
        QCOMPARE(m_view->detailNode(), docs);
        m_state->setHoveredNode({});
        QCOMPARE(m_view->detailNode(), movie);
    }

    void treemapAreaBackground() {
        showView();
        // A folder of size 0 has no tiles, so what is grabbed is the area without any of them.
        m_state->drillDown(child(m_root, "empty"));
        const QImage image = m_view->grab().toImage();
        // In the inset margin, beside the canvas.
        QCOMPARE(image.pixelColor(PlaceWidth + 2, 300).rgb(), QColor::fromRgbF(0.08f, 0.08f, 0.11f).rgb());
    }
};

QTEST_MAIN(tst_MainContentView)
#include "tst_MainContentView.moc"
