/*
 * Places the treemap between two sliding panels and keeps all three in step with the application
 * state. Requests from the canvas and the panels go to the state or a platform service, and the
 * state's change signals then bring the result back to the views. Each panel carries a target, set
 * at once by a toggle, and a shown fraction that the animation moves toward it. Geometry follows
 * the fraction while tile layout follows the target, so the tiles are computed for the final size
 * before the slide begins.
 */
#include "MainContentView.h"

#include "FadeVeil.h"
#include "model/FileNode.h"
#include "model/FileTree.h"
#include "panels/DetailPanelView.h"
#include "panels/SidebarView.h"
#include "state/AppState.h"
#include "style/Divider.h"
#include "style/PlainButton.h"
#include "system/ClipboardService.h"
#include "system/FileManagerService.h"
#include "treemap/TreemapLayout.h"
#include "treemapview/NavigateUpView.h"
#include "treemapview/TreemapCanvasView.h"

#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QVariantAnimation>

namespace orvane {

namespace {

// A panel's place: the panel and its divider toward the treemap.
constexpr int PlaceWidth = MainContentView::PanelWidth + 1;

QWidget* makeArea(QWidget* parent) {
    auto* area = new QWidget(parent);
    QPalette palette = area->palette();
    palette.setColor(QPalette::Window, QColor::fromRgbF(0.08f, 0.08f, 0.11f));
    area->setPalette(palette);
    area->setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(area);
    layout->setContentsMargins(MainContentView::TreemapInset, MainContentView::TreemapInset,
                               MainContentView::TreemapInset, MainContentView::TreemapInset);
    layout->setSpacing(0);
    return area;
}

} // namespace

MainContentView::MainContentView(AppState& state, FileManagerService& fileManager,
                                 ClipboardService& clipboard, QWidget* parent)
    : QWidget(parent), m_state(state), m_area(makeArea(this)), m_canvas(new TreemapCanvasView(m_area)),
      m_root(state.currentRoot()) {
    m_area->layout()->addWidget(m_canvas);
    // The filter is in place before the canvas can be shown, so its first show event is caught.
    m_canvas->installEventFilter(this);
    setupPanel(m_sidebar, Qt::LeftEdge, m_state.showSidebar());
    setupPanel(m_detail, Qt::RightEdge, m_state.showDetailPanel());
    // This only sets geometry: no tiles are laid out until the canvas has been shown.
    placeChildren();

    m_canvas->setRoot(m_root);
    m_canvas->setNodeResolver([this](const QUuid& id) { return m_state.nodeById(id); });
    // The bottom entry of the stack has no parent to go to, so navigating up needs at least two
    // entries.
    const auto followNavigation = [this] {
        m_canvas->setCanNavigateUp(m_state.navigationStack().size() > 1);
    };
    const auto followSelection = [this] {
        const FileNodePtr& selected = m_state.selectedNode();
        m_canvas->setSelectedNodeID(selected ? std::optional<QUuid>(selected->id()) : std::nullopt);
    };
    // The signals report later changes only, so the present state is applied by hand once.
    followNavigation();
    followSelection();

    connect(&m_state, &AppState::currentRootChanged, this, &MainContentView::followRoot);
    connect(&m_state, &AppState::navigationStackChanged, this, followNavigation);
    connect(&m_state, &AppState::selectedNodeChanged, this, followSelection);
    connect(&m_state, &AppState::showSidebarChanged, this, [this](bool show) { showPanel(m_sidebar, show); });
    connect(&m_state, &AppState::showDetailPanelChanged, this,
            [this](bool show) { showPanel(m_detail, show); });

    connect(m_canvas, &TreemapCanvasView::onDrillDown, this,
            [this](const FileNodePtr& node) { m_state.drillDown(node); });
    connect(m_canvas, &TreemapCanvasView::onNavigateUp, this, [this] { m_state.navigateUp(); });
    connect(m_canvas, &TreemapCanvasView::onHover, this,
            [this](const FileNodePtr& node) { m_state.setHoveredNode(node); });
    connect(m_canvas, &TreemapCanvasView::onCollect, this,
            [this](const FileNodePtr& node) { m_state.addToCollector(node); });

    // The views' requests for the platform go to its services here.
    // A tree read from an export holds paths of another machine: nothing here is shown for them.
    const auto reveal = [&fileManager](const FileNodePtr& node) {
        if (!node->tree().exportOrigin())
            fileManager.reveal(node->path());
    };
    connect(m_canvas, &TreemapCanvasView::onReveal, this, reveal);
    connect(m_canvas, &TreemapCanvasView::onCopyPath, this,
            // The exact path, not its shown form: pasted into a terminal it names the same file.
            [&clipboard](const FileNodePtr& node) { clipboard.copyText(QFile::decodeName(node->path())); });

    auto* sidebar = new SidebarView;
    connect(sidebar, &SidebarView::onSelect, this, &MainContentView::select);
    connect(sidebar, &SidebarView::onReveal, this, reveal);
    const auto followSidebar = [this, sidebar] {
        sidebar->setRoot(m_state.currentRoot());
        sidebar->setHoveredNode(m_state.hoveredNode());
        sidebar->setSelectedNode(m_state.selectedNode());
    };
    auto* detail = new DetailPanelView;
    connect(detail, &DetailPanelView::onReveal, this, reveal);
    // Tab from the treemap to "Show in File Manager" keeps the panel on the keyboard's tile.
    m_canvas->setKeyboardTileCompanion(detail);
    const auto followDetail = [this, detail] {
        detail->setRoot(m_state.currentRoot());
        detail->setNode(detailNode());
    };
    // Each panel is the context object of its own connections, so replacing it through setSidebar
    // or setDetailPanel also ends them and no lambda reaches a deleted panel.
    for (const auto signal :
         {&AppState::currentRootChanged, &AppState::hoveredNodeChanged, &AppState::selectedNodeChanged}) {
        connect(&m_state, signal, sidebar, followSidebar);
        connect(&m_state, signal, detail, followDetail);
    }
    followSidebar();
    followDetail();
    // These take the place of the blank widgets that setupPanel put in.
    setSidebar(sidebar);
    setDetailPanel(detail);
}

MainContentView::~MainContentView() = default;

// The lambdas below hold the panel by reference, so it must be a member that stays where it is as
// long as the view. A blank content widget is put in first, so that content is never null for
// setPanelContent or focusOrder. The starting state is set directly, without animation.
void MainContentView::setupPanel(Panel& panel, Qt::Edge edge, bool show) {
    panel.edge = edge;
    panel.place = new QWidget(this);
    auto* layout = new QHBoxLayout(panel.place);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new Divider(Qt::Vertical, panel.place));
    panel.place->setFixedWidth(PlaceWidth);
    setPanelContent(panel, new QWidget(panel.place));
    panel.veil = new FadeVeil(panel.place);

    panel.animation = new QVariantAnimation(this);
    panel.animation->setDuration(PanelAnimationMs);
    panel.animation->setEasingCurve(QEasingCurve::InOutQuad);
    // Setting the start and end values of a stopped animation reports its value too: only a running
    // one moves the panel.
    connect(panel.animation, &QVariantAnimation::valueChanged, this, [this, &panel](const QVariant& value) {
        if (panel.animation->state() == QAbstractAnimation::Running)
            applyPanelProgress(panel, value.toDouble());
    });
    // The end is set from the target, so a finished slide rests at exactly 0 or 1.
    connect(panel.animation, &QAbstractAnimation::finished, this,
            [this, &panel] { applyPanelProgress(panel, panel.target ? 1.0 : 0.0); });
    panel.target = show;
    panel.shown = show ? 1.0 : 0.0;
    panel.place->setVisible(show);
}

void MainContentView::setPanelContent(Panel& panel, QWidget* content) {
    auto* layout = static_cast<QHBoxLayout*>(panel.place->layout());
    // Deleting the old content also takes it out of the layout, which leaves the divider alone at
    // index 0. The insertion below counts on that: index 0 puts the content left of the divider,
    // index 1 right of it.
    delete panel.content;
    panel.content = content;
    content->setParent(panel.place);
    content->setFixedWidth(PanelWidth);
    // The divider sits between the panel and the treemap area.
    layout->insertWidget(panel.edge == Qt::LeftEdge ? 0 : 1, content);
    // Changing a widget's parent hides it, so it has to be shown again.
    content->show();
}

void MainContentView::setSidebar(QWidget* sidebar) {
    setPanelContent(m_sidebar, sidebar);
}

void MainContentView::setDetailPanel(QWidget* detailPanel) {
    setPanelContent(m_detail, detailPanel);
}

QWidget* MainContentView::sidebarPlace() const {
    return m_sidebar.place;
}

QWidget* MainContentView::detailPlace() const {
    return m_detail.place;
}

void MainContentView::showPanel(Panel& panel, bool show) {
    if (show == panel.target)
        return;
    // The target must change before placeChildren, because settledTreemapSize reads it to find the
    // final size.
    panel.target = show;
    // The tiles are laid out at once for the size the treemap area comes to; the area gets there
    // with the panel.
    placeChildren();
    panel.animation->stop();
    // Nobody would see a slide in a hidden view, so the panel jumps to its end state.
    if (!isVisible()) {
        applyPanelProgress(panel, show ? 1.0 : 0.0);
        return;
    }
    // Starting from the current fraction keeps a reversal smooth: a panel toggled back at 0.4
    // moves on from 0.4 rather than jumping to an end.
    panel.animation->setStartValue(panel.shown);
    panel.animation->setEndValue(show ? 1.0 : 0.0);
    panel.animation->start();
}

void MainContentView::applyPanelProgress(Panel& panel, double shown) {
    panel.shown = shown;
    panel.place->setVisible(shown > 0);
    panel.veil->setPanelOpacity(shown);
    placeChildren();
}

// With a place width of 231 and a sidebar half shown, lround(115.5) gives 116: the place starts at
// x = -115 and the area at x = 116, so they meet without a gap. Using the same rounded width for
// both is what keeps them joined.
void MainContentView::placeChildren() {
    // The whole row moves with the panels: a panel slides in from its own edge, and the treemap area
    // fills exactly what the panels leave at that moment.
    const int sidebarWidth = int(std::lround(PlaceWidth * m_sidebar.shown));
    const int detailWidth = int(std::lround(PlaceWidth * m_detail.shown));
    m_sidebar.place->setGeometry(sidebarWidth - PlaceWidth, 0, PlaceWidth, height());
    m_detail.place->setGeometry(width() - detailWidth, 0, PlaceWidth, height());
    m_area->setGeometry(sidebarWidth, 0, std::max(0, width() - sidebarWidth - detailWidth), height());
    // Only the size the area comes to rest at is laid out; on the way the canvas shows those tiles
    // scaled to its size.
    const QSizeF settled = settledTreemapSize();
    if (m_areaShown && settled != m_treemapSize)
        refreshLayout(settled);
}

// Counts targets, not shown fractions. At 1000 x 600 with both panels wanted, the width is 1000 -
// 462 - 12 = 526 and the height 600 - 12 = 588. A window too small for the panels gives 0, never a
// negative size.
QSizeF MainContentView::settledTreemapSize() const {
    const int panels = (m_sidebar.target ? PlaceWidth : 0) + (m_detail.target ? PlaceWidth : 0);
    return {double(std::max(0, width() - panels - 2 * TreemapInset)),
            double(std::max(0, height() - 2 * TreemapInset))};
}

void MainContentView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeChildren();
}

// The first show triggers the first layout, and the flag keeps later shows from repeating it. Size
// changes before that are ignored by placeChildren. The event itself still goes on to the canvas.
bool MainContentView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_canvas && event->type() == QEvent::Show && !m_areaShown) {
        m_areaShown = true;
        refreshLayout(settledTreemapSize());
    }
    return QWidget::eventFilter(watched, event);
}

void MainContentView::followRoot() {
    const FileNodePtr& root = m_state.currentRoot();
    if (root == m_root)
        return;
    m_root = root;
    m_canvas->setRoot(m_root);
    // The stored size is already the settled one, even in the middle of a slide. Before the first
    // show it is 0 x 0, and the show event then lays the new root out at its real size.
    refreshLayout(m_treemapSize);
}

// Size, blocks and canvas are updated together, so the canvas gets rectangles with the size they
// were computed for. Their coordinates start at 0, 0 inside the canvas. Without a root the list is
// empty, which clears the old tiles.
void MainContentView::refreshLayout(const QSizeF& size) {
    m_treemapSize = size;
    m_blocks = m_root ? TreemapLayout::layout(*m_root, QRectF(QPointF(0, 0), size)) : QList<TreemapRect>();
    m_canvas->setBlocks(m_blocks, size);
    Q_EMIT layoutComputed();
}

void MainContentView::select(const FileNodePtr& node) {
    if (!node)
        return;
    if (node->isDirectory()) {
        m_state.drillDown(node);
        return;
    }
    const FileNodePtr& selected = m_state.selectedNode();
    // Nodes are matched by id, and a null node clears the selection.
    m_state.setSelectedNode(selected && selected->id() == node->id() ? FileNodePtr() : node);
}

QList<QWidget*> MainContentView::focusOrder() const {
    QList<QWidget*> order{m_sidebar.content, m_canvas->navigateUpControl(), m_canvas};
    // The buttons are looked up on each call, so a list obtained before the panel's content was
    // replaced may hold deleted widgets and must be fetched again.
    for (PlainButton* button : m_detail.content->findChildren<PlainButton*>())
        order << button;
    return order;
}

// Hovering overrides the selection only for as long as it lasts: once the hovered node is null,
// the selected one is described again.
FileNodePtr MainContentView::detailNode() const {
    return m_state.hoveredNode() ? m_state.hoveredNode() : m_state.selectedNode();
}

} // namespace orvane
