// Placeholder until the application state lands: the interface compiles and links.
#include "AppState.h"

#include "scan/ScanCoordinator.h"

namespace orvane {

namespace {
const FileNodePtr None;
const QList<FileNodePtr> NoStack;
const QList<CollectorItem> NoItems;
} // namespace

AppState::AppState(TrashService&, QObject* parent) : QObject(parent) {}
AppState::~AppState() = default;
ScanCoordinator& AppState::coordinator() const {
    static ScanCoordinator coordinator;
    return coordinator;
}
const FileNodePtr& AppState::currentRoot() const {
    return None;
}
const QList<FileNodePtr>& AppState::navigationStack() const {
    return NoStack;
}
FileNodePtr AppState::scanRoot() const {
    return {};
}
const FileNodePtr& AppState::hoveredNode() const {
    return None;
}
void AppState::setHoveredNode(const FileNodePtr&) {}
const FileNodePtr& AppState::selectedNode() const {
    return None;
}
void AppState::setSelectedNode(const FileNodePtr&) {}
std::optional<double> AppState::lastScanDuration() const {
    return std::nullopt;
}
bool AppState::showSidebar() const {
    return true;
}
void AppState::setShowSidebar(bool) {}
bool AppState::showDetailPanel() const {
    return true;
}
void AppState::setShowDetailPanel(bool) {}
FileNodePtr AppState::nodeById(const QUuid&) const {
    return {};
}
qsizetype AppState::nodeLookupSize() const {
    return 0;
}
void AppState::scan(const QByteArray&) {}
void AppState::onScanComplete() {}
void AppState::drillDown(const FileNodePtr&) {}
void AppState::navigateUp() {}
void AppState::navigateTo(qsizetype) {}
void AppState::goHome() {}
void AppState::rebuildNodeLookup(const FileNodePtr&) {}
const QList<CollectorItem>& AppState::collectorItems() const {
    return NoItems;
}
void AppState::addToCollector(const FileNodePtr&) {}
void AppState::collectNodeByID(const QString&) {}
void AppState::removeFromCollector(const QUuid&) {}
void AppState::clearCollector() {}
void AppState::deleteCollectorItems() {}

} // namespace orvane
