#include "ContentView.h"

#include "FolderChooser.h"
#include "HeaderRow.h"
#include "MainContentView.h"
#include "RestrictedNotice.h"
#include "ScanExportRun.h"
#include "ScanProgressOverlay.h"
#include "TesselBackgroundView.h"
#include "model/FileNode.h"
#include "model/FilePath.h"
#include "model/FileTree.h"
#include "panels/CollectorView.h"
#include "panels/DiskSelectorView.h"
#include "scan/ScanCoordinator.h"
#include "state/AdministratorScan.h"
#include "state/AppState.h"
#include "style/Colors.h"
#include "style/Divider.h"
#include "style/Icons.h"
#include "style/Labels.h"
#include "style/Theme.h"
#include "system/FullDiskAccessChecker.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QToolBar>
#include <QVBoxLayout>

namespace orvane {

namespace {

constexpr int MinimumWidth = 800;
constexpr int MinimumHeight = 600;
// The start screen's background: 80 random tiles (and the fixed one), none in the top third, fading in
// towards the bottom.
constexpr int StartTileCount = 80;

QGradientStops startBackgroundMask() {
    const QColor clear = Colors::white(0);
    return {{0.0, clear}, {1.0 / 3, clear}, {2.0 / 3, Colors::white(0.3)}, {1.0, Colors::white(1)}};
}

// Identity of two handles, empty ones included.
bool sameObject(const std::weak_ptr<FileNode>& seen, const FileNode* seenNode, const FileNodePtr& node) {
    return seenNode == node.get() && !seen.owner_before(node) && !node.owner_before(seen);
}

} // namespace

ContentView::ContentView(AppState& state, const SystemServices& services, FolderChooser& chooser,
                         QWidget* parent)
    : QWidget(parent), m_state(state), m_services(services), m_chooser(chooser),
      m_administratorScan(new AdministratorScan(services.privilegedScan, state, this)),
      m_exportRun(new ScanExportRun(this)), m_toolBar(new QToolBar(this)), m_layout(new QVBoxLayout(this)) {
    setMinimumSize(MinimumWidth, MinimumHeight);
    // Escape reaches this view while focus lies anywhere in the window's content. It holds the focus
    // itself only when none of its controls does: it is no stop for Tab.
    setFocusPolicy(Qt::ClickFocus);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);

    m_toolBar->setObjectName(QStringLiteral("mainToolBar"));
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setContextMenuPolicy(Qt::PreventContextMenu);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Navigation items at the leading end, primary actions at the trailing end.
    m_home = addToolBarItem(QStringLiteral("Home"), QStringLiteral("house"), {}, &ContentView::goHome);
    m_back =
        addToolBarItem(QStringLiteral("Back"), QStringLiteral("chevron.left"), {}, &ContentView::navigateUp);
    auto* spacer = new QWidget(m_toolBar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_toolBar->addWidget(spacer);
    addToolBarItem(QStringLiteral("Scan Folder"), QStringLiteral("folder.badge.gearshape"), {},
                   &ContentView::chooseFolder);
    m_rescan =
        addToolBarItem(QStringLiteral("Rescan"), QStringLiteral("arrow.clockwise"), {}, &ContentView::rescan);
    m_toggleSidebar = addToolBarItem(QStringLiteral("Toggle Sidebar"), QStringLiteral("sidebar.left"),
                                     QStringLiteral("Toggle sidebar"), &ContentView::toggleSidebar);
    m_toggleDetail = addToolBarItem(QStringLiteral("Toggle Detail"), QStringLiteral("sidebar.right"),
                                    QStringLiteral("Toggle detail panel"), &ContentView::toggleDetailPanel);

    ScanCoordinator& coordinator = m_state.coordinator();
    // The result present at creation is not new: only later changes reach the post-scan hook.
    m_seenResult = coordinator.scanResult();
    m_seenResultNode = coordinator.scanResult().get();
    connect(&coordinator, &ScanCoordinator::scanResultChanged, this, &ContentView::handleScanResult);
    connect(&coordinator, &ScanCoordinator::isScanningChanged, this, &ContentView::stateChanged);
    connect(&m_state, &AppState::currentRootChanged, this, &ContentView::stateChanged);
    connect(&m_state, &AppState::currentRootChanged, this, &ContentView::updateToolBar);
    connect(&m_state, &AppState::navigationStackChanged, this, &ContentView::updateToolBar);
    // The crumbs are made anew for each folder.
    connect(&m_state, &AppState::navigationStackChanged, this, &ContentView::scheduleFocusOrder);

    // A failed export says why; the window goes on meanwhile.
    connect(m_exportRun, &ScanExportRun::finished, this, [this](const FolderExporter::Result& result) {
        if (result.isComplete || result.isCancelled)
            return;
        auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Export Scan"), result.error,
                                    QMessageBox::Ok, window());
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    });

    updateToolBar();
    buildScreen();
}

ContentView::~ContentView() = default;

QAction* ContentView::addToolBarItem(const QString& title, const QString& symbol, const QString& helpText,
                                     void (ContentView::*action)()) {
    QAction* item = m_toolBar->addAction(Icons::tintedIcon(symbol, Theme::primary()), title);
    QWidget* button = m_toolBar->widgetForAction(item);
    // A toolbar's buttons take no focus by default; here they are the first stops of Tab.
    button->setFocusPolicy(Qt::TabFocus);
    if (helpText.isEmpty())
        button->installEventFilter(this); // no tooltip, not even the title
    else
        item->setToolTip(helpText);
    connect(item, &QAction::triggered, this, action);
    return item;
}

bool ContentView::eventFilter(QObject* watched, QEvent* event) {
    // Watches the toolbar buttons of items without a help text, and the shown screen, whose controls
    // may be made as it is shown (the start screen's cards).
    if (event->type() == QEvent::ToolTip && watched != m_screenWidget)
        return true;
    if (event->type() == QEvent::Show && watched == m_screenWidget)
        scheduleFocusOrder();
    if (watched == m_screenWidget && m_screen == Screen::Start && handleDrop(event))
        return true;
    return QWidget::eventFilter(watched, event);
}

void ContentView::scheduleFocusOrder() {
    if (m_focusOrderPending)
        return;
    m_focusOrderPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_focusOrderPending = false;
            orderFocusChain();
        },
        Qt::QueuedConnection);
}

void ContentView::orderFocusChain() {
    QList<QWidget*> chain;
    for (QAction* action : m_toolBar->actions()) {
        if (QWidget* button = m_toolBar->widgetForAction(action))
            chain << button;
    }
    if (m_screenWidget && m_screenFocusOrder)
        chain << m_screenFocusOrder();
    // A widget that takes no focus has no place in the chain (Qt would not order around it).
    chain.removeIf([](const QWidget* widget) { return widget->focusPolicy() == Qt::NoFocus; });
    for (qsizetype i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
}

void ContentView::updateToolBar() {
    // Hidden items leave the toolbar altogether rather than showing disabled.
    const bool hasRoot = m_state.currentRoot() != nullptr;
    m_home->setVisible(hasRoot);
    m_back->setVisible(m_state.navigationStack().size() >= 2);
    m_rescan->setVisible(hasRoot);
    m_toggleSidebar->setVisible(hasRoot);
    m_toggleDetail->setVisible(hasRoot);
}

void ContentView::chooseFolder() {
    if (const std::optional<QByteArray> folder = m_chooser.chooseFolder(window()))
        m_state.scan(*folder);
}

void ContentView::chooseScanFile() {
    if (const std::optional<QByteArray> file = m_chooser.chooseScanFile(window()))
        m_state.openScanFile(*file);
}

bool ContentView::canExportScan() const {
    return m_state.scanRoot() && !m_state.exportOrigin() && !m_exportRun->isRunning();
}

void ContentView::exportScan() {
    if (!canExportScan())
        return;
    const QByteArray folder = m_state.scanRoot()->path();
    QString name = QFile::decodeName(FilePath::lastComponent(folder));
    if (name == u'/')
        name = QStringLiteral("root");
    const std::optional<QByteArray> file =
        m_chooser.chooseExportFile(window(), name + QStringLiteral(".ncdu.json"));
    if (file)
        m_exportRun->start(folder, *file, window());
}

bool ContentView::handleDrop(QEvent* event) {
    if (event->type() != QEvent::DragEnter && event->type() != QEvent::Drop)
        return false;
    auto* drop = static_cast<QDropEvent*>(event);
    const QList<QUrl> urls = drop->mimeData()->urls();
    // One local file; its path is taken as the URL's bytes, not as display text.
    if (urls.size() != 1 || !urls.first().isLocalFile())
        return false;
    drop->acceptProposedAction();
    if (event->type() == QEvent::Drop)
        m_state.openScanFile(
            QByteArray::fromPercentEncoding(urls.first().path(QUrl::FullyEncoded).toLatin1()));
    return true;
}

void ContentView::goHome() {
    m_state.goHome();
}

void ContentView::navigateUp() {
    m_state.navigateUp();
}

void ContentView::rescan() {
    m_state.rescan();
}

void ContentView::toggleSidebar() {
    m_state.setShowSidebar(!m_state.showSidebar());
}

void ContentView::toggleDetailPanel() {
    m_state.setShowDetailPanel(!m_state.showDetailPanel());
}

void ContentView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && m_state.navigationStack().size() > 1) {
        m_state.navigateUp();
        event->accept();
        return;
    }
    // Not handled: the key goes on to the window.
    QWidget::keyPressEvent(event);
}

void ContentView::handleScanResult() {
    const FileNodePtr& result = m_state.coordinator().scanResult();
    if (sameObject(m_seenResult, m_seenResultNode, result))
        return;
    m_seenResult = result;
    m_seenResultNode = result.get();
    m_state.onScanComplete();
}

ContentView::Screen ContentView::wantedScreen() const {
    if (m_state.currentRoot())
        return Screen::Treemap;
    if (m_state.coordinator().isScanning())
        return Screen::Progress;
    return Screen::Start;
}

// A change retires the screen it ends at once, so that its views never see the state of another
// screen. The progress and treemap screens follow at once too (a scan of a small tree may be over
// before the next turn of the event loop, and must still show its progress screen); the start
// screen waits for the change to complete, because a rescan clears the current root just before its
// scan starts and must not pass through the start screen on its way.
void ContentView::stateChanged() {
    const Screen wanted = wantedScreen();
    if (m_screenWidget && wanted == m_screen)
        return;
    if (m_screenWidget)
        retireScreen();
    if (wanted != Screen::Start) {
        buildScreen();
    } else if (!m_buildPending) {
        m_buildPending = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_buildPending = false;
                buildScreen();
            },
            Qt::QueuedConnection);
    }
}

void ContentView::retireScreen() {
    QObjectList retired{m_screenWidget};
    for (QObject* child : m_screenWidget->findChildren<QObject*>())
        retired << child;
    for (QObject* object : std::as_const(retired)) {
        m_state.disconnect(object);
        m_state.coordinator().disconnect(object);
    }
    // The keyboard starts again from the content rather than from wherever Qt would pass the focus.
    if (m_screenWidget->isAncestorOf(QApplication::focusWidget()))
        setFocus(Qt::OtherFocusReason);
    // One of its views may be the sender of the signal that led here.
    m_screenWidget->hide();
    m_screenWidget->deleteLater();
    m_screenWidget = nullptr;
    m_screenFocusOrder = nullptr;
}

void ContentView::buildScreen() {
    if (m_screenWidget)
        return;
    m_screen = wantedScreen();
    switch (m_screen) {
    case Screen::Start:
        m_screenWidget = makeStartScreen();
        break;
    case Screen::Progress:
        m_screenWidget = makeProgressScreen();
        break;
    case Screen::Treemap:
        m_screenWidget = makeTreemapScreen();
        break;
    }
    m_screenWidget->installEventFilter(this);
    m_layout->addWidget(m_screenWidget);
    scheduleFocusOrder();
    Q_EMIT screenChanged(m_screen);
}

QWidget* ContentView::makeStartScreen() {
    auto* selector = new DiskSelectorView(m_services.volumeDetector, m_services.fullDiskAccess);
    connect(selector, &DiskSelectorView::onScanVolume, &m_state, &AppState::scan);
    connect(selector, &DiskSelectorView::onChooseFolder, this, &ContentView::chooseFolder);
    connect(selector, &DiskSelectorView::onOpenSettings, this,
            [this] { m_services.fullDiskAccess.openSystemSettings(); });
    auto* background = new TesselBackgroundView(TesselBlock::generate(StartTileCount));
    background->setFadeMask(startBackgroundMask());
    selector->setBackground(background);
    m_screenFocusOrder = [selector] { return selector->focusOrder(); };
    selector->setAcceptDrops(true);
    if (m_state.openFailure().isEmpty())
        return selector;
    // The reason the last export file could not be opened, above the cards until the next scan.
    auto* screen = new QWidget;
    auto* layout = new QVBoxLayout(screen);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QLabel* failure = Labels::create(m_state.openFailure(), Theme::caption(), Theme::orange(), screen);
    failure->setObjectName(QStringLiteral("openFailure"));
    failure->setWordWrap(true);
    failure->setContentsMargins(DiskSelectorView::SidePadding, 8, DiskSelectorView::SidePadding, 0);
    layout->addWidget(failure);
    layout->addWidget(selector, 1);
    screen->setAcceptDrops(true);
    return screen;
}

QWidget* ContentView::makeProgressScreen() {
    auto* overlay = new ScanProgressOverlay;
    ScanCoordinator& coordinator = m_state.coordinator();
    const auto update = [this, overlay, &coordinator] {
        overlay->setReadingFile(m_state.isOpeningFile());
        overlay->setProgress(coordinator.scanProgress());
    };
    update();
    // A new scan or reading restarts the progress, while this screen stays.
    connect(&coordinator, &ScanCoordinator::scanProgressChanged, overlay, update);
    return overlay;
}

QWidget* ContentView::makeTreemapScreen() {
    auto* screen = new QWidget;
    auto* header = new HeaderRow(screen);
    connect(header, &HeaderRow::onTap, &m_state, &AppState::navigateTo);
    header->setNodes(m_state.navigationStack());
    header->setDuration(m_state.lastScanDuration());
    header->setOrigin(m_state.exportOrigin());
    connect(&m_state, &AppState::navigationStackChanged, header,
            [this, header] { header->setNodes(m_state.navigationStack()); });
    connect(&m_state, &AppState::lastScanDurationChanged, header,
            [this, header] { header->setDuration(m_state.lastScanDuration()); });

    auto* layout = new QVBoxLayout(screen);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header);
    layout->addWidget(new Divider(Qt::Horizontal));
    RestrictedNotice* notice = makeRestrictedNotice();
    if (notice) {
        layout->addWidget(notice);
        layout->addWidget(new Divider(Qt::Horizontal));
    }
    auto* mainContent = makeMainContent();
    layout->addWidget(mainContent, 1);
    if (m_state.exportOrigin()) {
        layout->addWidget(makeReadOnlyNote());
        m_screenFocusOrder = [header, mainContent] {
            return header->focusOrder() + mainContent->focusOrder();
        };
        return screen;
    }
    auto* collector = makeCollector();
    layout->addWidget(collector);
    m_screenFocusOrder = [header, notice, mainContent, collector] {
        return header->focusOrder() + (notice ? notice->focusOrder() : QList<QWidget*>()) +
               mainContent->focusOrder() + collector->focusOrder();
    };
    return screen;
}

MainContentView* ContentView::makeMainContent() {
    return new MainContentView(m_state, m_services.fileManager, m_services.clipboard);
}

RestrictedNotice* ContentView::makeRestrictedNotice() {
    const FileNodePtr root = m_state.scanRoot();
    const qsizetype restricted = root ? root->tree().restrictedCount() : 0;
    // An export's folders are on another machine: no scan here can read them.
    if (restricted == 0 || m_state.exportOrigin())
        return nullptr;
    const QByteArray path = root->path();
    auto* notice = new RestrictedNotice(restricted, root->tree().isVolumeRoot());
    notice->setAuthenticating(m_administratorScan->isAuthenticating());
    connect(notice, &RestrictedNotice::onScanAsAdministrator, m_administratorScan,
            [this, path] { m_administratorScan->start(path); });
    connect(m_administratorScan, &AdministratorScan::authenticatingChanged, notice,
            &RestrictedNotice::setAuthenticating);
    connect(m_administratorScan, &AdministratorScan::refused, notice, &RestrictedNotice::setRefusal);
    return notice;
}

QWidget* ContentView::makeReadOnlyNote() {
    QLabel* note = Labels::create(ExportOrigin::readOnlyReason(), Theme::caption(), Theme::secondary());
    note->setObjectName(QStringLiteral("readOnlyNote"));
    note->setContentsMargins(16, 10, 16, 10);
    return note;
}

CollectorView* ContentView::makeCollector() {
    auto* collector = new CollectorView;
    collector->setItems(m_state.collectorItems());
    connect(collector, &CollectorView::onRemove, &m_state, &AppState::removeFromCollector);
    connect(collector, &CollectorView::onClear, &m_state, &AppState::clearCollector);
    connect(collector, &CollectorView::onDelete, &m_state, &AppState::deleteCollectorItems);
    connect(collector, &CollectorView::onDropNodeID, &m_state, &AppState::collectNodeByID);
    connect(&m_state, &AppState::collectorItemsChanged, collector,
            [this, collector] { collector->setItems(m_state.collectorItems()); });
    collector->setMoving(m_state.isTrashing());
    connect(&m_state, &AppState::isTrashingChanged, collector, &CollectorView::setMoving);
    return collector;
}

} // namespace orvane
