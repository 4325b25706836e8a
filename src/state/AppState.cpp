/*
 * Holds what the user is looking at: the scanned tree, the path navigated through it, hover,
 * selection and the collector, with signals sent when a value differs from the last. Scans and
 * opened export files both pass through startScan(), which empties the navigation and sets the
 * coordinator going. onScanComplete() then takes the result, rebuilds the id lookup and makes the
 * new root the only entry of the stack. Stack and current root change together in setNavigation().
 * Collected items outlive the tree they came from, and a successful move to the trash leads to a
 * new scan.
 */
#include "AppState.h"

#include "exchange/ExportReader.h"
#include "model/FileNode.h"
#include "model/FileTree.h"
#include "model/NodeIdText.h"
#include "scan/MountRoot.h"
#include "scan/ScanCoordinator.h"
#include "treemap/ColorAssigner.h"

#include <algorithm>
#include <utility>

namespace orvane {

AppState::AppState(TrashService& trash, QObject* parent)
    : QObject(parent), m_coordinator(new ScanCoordinator(this)), m_trashMover(new TrashMover(trash, this)) {
    connect(m_trashMover, &TrashMover::finished, this, &AppState::onTrashMoved);
    // Every finished tree is coloured where it is built, before the main thread sees it: colouring a
    // million nodes takes longer than a frame. Whether it is a whole volume asks the file system.
    m_coordinator->setTreeFinisher([](FileNode& root) {
        ColorAssigner::assignHueRange(root, 0.0, 360.0, 0);
        // Tells onScanComplete() that the colours are there, so that it does not assign them again
        // on the main thread.
        root.tree().setColoursAssigned();
        root.tree().setVolumeRoot(MountRoot::isMountRoot(root.tree().rootPath()));
    });
    connect(m_coordinator, &ScanCoordinator::isScanningChanged, this, [this](bool isScanning) {
        if (!isScanning)
            openStopped();
    });
}

AppState::~AppState() = default;

ScanCoordinator& AppState::coordinator() const {
    return *m_coordinator;
}

const FileNodePtr& AppState::currentRoot() const {
    return m_currentRoot;
}

const QList<FileNodePtr>& AppState::navigationStack() const {
    return m_navigationStack;
}

FileNodePtr AppState::scanRoot() const {
    // The first entry stays the scan's root however deep the view goes: with A, B and C on the
    // stack the current root is C and this returns A.
    return m_navigationStack.isEmpty() ? m_currentRoot : m_navigationStack.first();
}

const FileNodePtr& AppState::hoveredNode() const {
    return m_hoveredNode;
}

void AppState::setHoveredNode(const FileNodePtr& node) {
    if (m_hoveredNode == node)
        return;
    m_hoveredNode = node;
    Q_EMIT hoveredNodeChanged();
}

const FileNodePtr& AppState::selectedNode() const {
    return m_selectedNode;
}

void AppState::setSelectedNode(const FileNodePtr& node) {
    if (m_selectedNode == node)
        return;
    m_selectedNode = node;
    Q_EMIT selectedNodeChanged();
}

std::optional<double> AppState::lastScanDuration() const {
    return m_lastScanDuration;
}

bool AppState::showSidebar() const {
    return m_showSidebar;
}

void AppState::setShowSidebar(bool show) {
    if (m_showSidebar == show)
        return;
    m_showSidebar = show;
    Q_EMIT showSidebarChanged(show);
}

bool AppState::showDetailPanel() const {
    return m_showDetailPanel;
}

void AppState::setShowDetailPanel(bool show) {
    if (m_showDetailPanel == show)
        return;
    m_showDetailPanel = show;
    Q_EMIT showDetailPanelChanged(show);
}

// Null for an id the lookup does not hold, which addToCollector() accepts and ignores.
FileNodePtr AppState::nodeById(const QUuid& id) const {
    FileNode* node = m_nodeLookup.find(id);
    return node ? node->shared() : FileNodePtr();
}

qsizetype AppState::nodeLookupSize() const {
    return m_nodeLookup.size();
}

void AppState::scan(const QByteArray& path) {
    scanThrough(path, {});
}

void AppState::scanThrough(const QByteArray& path, ScanCoordinator::Walk walk) {
    startScan(path, std::move(walk), false);
}

void AppState::startScan(const QByteArray& path, ScanCoordinator::Walk walk, bool isOpeningFile) {
    // Set before the coordinator starts, because openStopped() reads it when scanning stops. An
    // ordinary scan clears it, so its errors are not reported as a file that failed to open.
    m_isOpeningFile = isOpeningFile;
    setOpenFailure({});
    setNavigation({});
    setHoveredNode({});
    setLastScanDuration(std::nullopt);
    // An empty walk leaves the coordinator to walk the path in its own way.
    if (walk)
        m_coordinator->scanThrough(path, std::move(walk));
    else
        m_coordinator->scan(path);
}

void AppState::openScanFile(const QByteArray& filePath) {
    // Runs on the walker's thread, so it captures nothing of this object and makes its own reader
    // there.
    const auto read = [](const QByteArray& path, const QLocale& locale, ScanContinuation& continuation) {
        ExportReader().read(path, locale, continuation);
    };
    startScan(filePath, read, true);
}

void AppState::openStopped() {
    if (!m_isOpeningFile)
        return;
    // Cleared at once, so that one opening is reported at most once.
    m_isOpeningFile = false;
    const QList<ScanCoordinator::ScanError>& errors = m_coordinator->errors();
    // Errors alone do not make a failure: if a tree came as well, the file counts as opened. With
    // several errors, the last one is told.
    if (!m_coordinator->scanResult() && !errors.isEmpty())
        setOpenFailure(QStringLiteral("Could not open %1: %2")
                           .arg(QString::fromLocal8Bit(errors.last().path), errors.last().message));
}

const QString& AppState::openFailure() const {
    return m_openFailure;
}

void AppState::setOpenFailure(const QString& failure) {
    if (m_openFailure == failure)
        return;
    m_openFailure = failure;
    Q_EMIT openFailureChanged();
}

void AppState::rescan() {
    // Held by value: the origin below refers into this tree, and startScan() empties the
    // navigation before it uses the path. Starting from the scan's root also means that a rescan
    // from a subfolder covers the whole scan again.
    const FileNodePtr root = scanRoot();
    if (!root)
        return;
    if (const std::optional<ExportOrigin>& origin = root->tree().exportOrigin())
        openScanFile(origin->filePath);
    else
        scan(root->path());
}

const std::optional<ExportOrigin>& AppState::exportOrigin() const {
    // Gives the returned reference something to refer to when there is no scan. Otherwise it
    // points into the tree, so it should not be kept beyond a change of navigation.
    static const std::optional<ExportOrigin> none;
    const FileNodePtr root = scanRoot();
    return root ? root->tree().exportOrigin() : none;
}

void AppState::onScanComplete() {
    const FileNodePtr root = m_coordinator->scanResult();
    if (!root)
        return;
    // Colours first, before anything can show the tree (a tree from the coordinator has them already).
    // The lookup and the duration are in place before the new root is announced, so that its
    // observers find every node.
    if (!root->tree().areColoursAssigned())
        ColorAssigner::assignHueRange(*root, 0.0, 360.0, 0);
    rebuildNodeLookup(root);
    setLastScanDuration(m_coordinator->scanDuration());
    setNavigation({root});
}

void AppState::drillDown(const FileNodePtr& node) {
    // The folder is appended as given: the folders between it and the current root are not filled
    // in.
    if (!node || !node->isDirectory())
        return;
    setNavigation(m_navigationStack + QList<FileNodePtr>{node});
    clearHoverAndSelection();
}

void AppState::navigateUp() {
    // The scan's root is never taken off here: a stack of one entry stays as it is.
    if (m_navigationStack.size() < 2)
        return;
    setNavigation(m_navigationStack.first(m_navigationStack.size() - 1));
    clearHoverAndSelection();
}

void AppState::navigateTo(qsizetype index) {
    if (index < 0 || index >= m_navigationStack.size())
        return;
    // The entry at the index stays and becomes the current root: with four entries, index 1 leaves
    // two. The last index leaves the stack unchanged and sends no navigation signal, but still
    // clears hover and selection.
    setNavigation(m_navigationStack.first(index + 1));
    clearHoverAndSelection();
}

void AppState::goHome() {
    setNavigation({});
    setHoveredNode({});
    m_coordinator->clearScanResult();
}

void AppState::rebuildNodeLookup(const FileNodePtr& from) {
    // The new lookup replaces the old one before the old tree is let go, so the lookup does not
    // outlast the nodes it was built from. Going home leaves both in place until the next result.
    m_nodeLookup = NodeLookup(from.get());
    m_lookupTree = from;
}

const QList<CollectorItem>& AppState::collectorItems() const {
    return m_collectorItems;
}

void AppState::addToCollector(const FileNodePtr& node) {
    // Nodes of an opened export are not collected: they come from a file's record, not from a walk
    // of the disk.
    if (!node || node->tree().exportOrigin())
        return;
    // By path too: an item that stayed collected across a rescan is the same file as its new node. A
    // real file may bear the path of its folder's "N other files": the two differ in what they are.
    const QByteArray path = node->path();
    const bool isCollected =
        std::any_of(m_collectorItems.cbegin(), m_collectorItems.cend(), [&](const CollectorItem& item) {
            return item.id == node->id() ||
                   (item.path == path && item.isConsolidated == node->isConsolidated());
        });
    if (isCollected)
        return;
    const FileTree& tree = node->tree();
    // The item is made from the node's values, not the node itself, so it stays usable when a
    // rescan replaces the tree. Device and inode go along to identify the file apart from its
    // path.
    m_collectorItems.append(CollectorItem{node->id(), node->name(), path, node->size(), node->isDirectory(),
                                          node->isConsolidated(), tree.rootPath(),
                                          FileIdentity{tree.device(), node->inode()}});
    Q_EMIT collectorItemsChanged();
}

void AppState::collectNodeByID(const QString& text) {
    if (const std::optional<QUuid> id = NodeIdText::read(text))
        addToCollector(nodeById(*id));
}

void AppState::removeFromCollector(const QUuid& id) {
    // Works on a copy, so that setCollectorItems() can compare it with the old list and stay
    // silent when the id was not collected.
    QList<CollectorItem> items = m_collectorItems;
    items.removeIf([&](const CollectorItem& item) { return item.id == id; });
    setCollectorItems(std::move(items));
}

void AppState::clearCollector() {
    setCollectorItems({});
}

void AppState::deleteCollectorItems() {
    // Also refuses while an export is shown, even if the items were collected from an earlier
    // scan.
    if (m_collectorItems.isEmpty() || exportOrigin())
        return;
    // The signal goes out only if the mover accepted the items.
    if (m_trashMover->start(m_collectorItems))
        Q_EMIT isTrashingChanged(true);
}

bool AppState::isTrashing() const {
    return m_trashMover->isMoving();
}

void AppState::onTrashMoved(const TrashMover::Outcome& outcome) {
    // What could not be moved stays, with the reason, so that a failure never looks like a success;
    // items collected or removed meanwhile keep their place.
    QList<CollectorItem> items = m_collectorItems;
    items.removeIf([&](const CollectorItem& item) { return outcome.moved.contains(item.id); });
    // An item this move did not refuse keeps the error it already had. Of three items with two
    // moved and one refused, the list ends with that one and its reason, and a rescan follows; had
    // none moved, there would be no rescan.
    for (CollectorItem& item : items) {
        if (const auto reason = outcome.refused.constFind(item.id); reason != outcome.refused.cend())
            item.trashError = *reason;
    }
    setCollectorItems(std::move(items));
    // The tree is never edited in place: the rescan brings back sizes, lookup and navigation.
    if (const FileNodePtr root = scanRoot(); !outcome.moved.isEmpty() && root)
        scan(root->path());
    Q_EMIT isTrashingChanged(false);
}

void AppState::setNavigation(QList<FileNodePtr> stack) {
    // Root and both comparisons are taken before the stack is moved from. Both members are then
    // set before either signal, so that an observer of one never sees the other's old value.
    FileNodePtr root = stack.isEmpty() ? FileNodePtr() : stack.last();
    const bool stackChanged = stack != m_navigationStack;
    const bool rootChanged = root != m_currentRoot;
    m_navigationStack = std::move(stack);
    m_currentRoot = std::move(root);
    if (stackChanged)
        Q_EMIT navigationStackChanged();
    if (rootChanged)
        Q_EMIT currentRootChanged();
}

// Used by the navigation steps, since the hovered or selected node may lie outside the folder now
// shown.
void AppState::clearHoverAndSelection() {
    setHoveredNode({});
    setSelectedNode({});
}

void AppState::setLastScanDuration(std::optional<double> duration) {
    if (m_lastScanDuration == duration)
        return;
    m_lastScanDuration = duration;
    Q_EMIT lastScanDurationChanged();
}

void AppState::setCollectorItems(QList<CollectorItem> items) {
    if (m_collectorItems == items)
        return;
    m_collectorItems = std::move(items);
    Q_EMIT collectorItemsChanged();
}

} // namespace orvane
