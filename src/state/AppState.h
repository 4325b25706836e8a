#pragma once

#include "CollectorItem.h"
#include "NodeLookup.h"
#include "TrashMover.h"
#include "model/ExportOrigin.h"
#include "model/FileNodePtr.h"
#include "scan/ScanCoordinator.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QUuid>

#include <memory>
#include <optional>

namespace orvane {

class FileNode;
class TrashService;

// The application's one observable state: scans, the current tree and the place in it, hover, selection,
// the collector and the panel switches. Main thread only. Invariant: currentRoot is the last entry of
// navigationStack (absent when it is empty) and every entry is a directory.
class AppState final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppState)

public:
    explicit AppState(TrashService& trash, QObject* parent = nullptr);
    ~AppState() override;

    ScanCoordinator& coordinator() const;

    const FileNodePtr& currentRoot() const;
    const QList<FileNodePtr>& navigationStack() const;
    // The first entry of the stack, or currentRoot when the stack is empty.
    FileNodePtr scanRoot() const;

    const FileNodePtr& hoveredNode() const;
    void setHoveredNode(const FileNodePtr& node);
    const FileNodePtr& selectedNode() const;
    void setSelectedNode(const FileNodePtr& node);

    std::optional<double> lastScanDuration() const;

    bool showSidebar() const;
    void setShowSidebar(bool show);
    bool showDetailPanel() const;
    void setShowDetailPanel(bool show);

    // Every node of the last completed tree by its id; empty handle when unknown.
    FileNodePtr nodeById(const QUuid& id) const;
    qsizetype nodeLookupSize() const;

    void scan(const QByteArray& path);
    // The same scan with another walk (the administrator's, read from the scan helper).
    void scanThrough(const QByteArray& path, ScanCoordinator::Walk walk);
    // Reads the ncdu export at `filePath` as a scan: progress while it reads, then its tree.
    void openScanFile(const QByteArray& filePath);
    // True from openScanFile() until that reading stops; already true when its progress is first told.
    bool isOpeningFile() const { return m_isOpeningFile; }
    // Scans the scan root's folder again, or reads its export file again.
    void rescan();
    // Where the shown tree was read from, when it came from an export file: its files are on another
    // machine, so nothing here collects, trashes or reveals them. Nothing for a scan of this machine.
    const std::optional<ExportOrigin>& exportOrigin() const;
    // Why the last export file could not be opened, until the next scan starts; empty otherwise.
    const QString& openFailure() const;
    void onScanComplete();
    void drillDown(const FileNodePtr& node);
    void navigateUp();
    // Negative indices and indices at or beyond the stack's length are ignored.
    void navigateTo(qsizetype index);
    void goHome();
    void rebuildNodeLookup(const FileNodePtr& from);

    // The deletion collector. Nodes of a tree read from an export are not taken.
    const QList<CollectorItem>& collectorItems() const;
    void addToCollector(const FileNodePtr& node);
    // Collects the node whose identifier `text` holds as a drag carries it (NodeIdText).
    void collectNodeByID(const QString& text);
    void removeFromCollector(const QUuid& id);
    void clearCollector();
    // Moves every item to the trash, beside the main thread; nothing happens while an earlier call is
    // still moving. When the moves are done, what could not be moved stays, with the reason, and when
    // anything moved, the scan root is scanned again.
    void deleteCollectorItems();
    bool isTrashing() const;

Q_SIGNALS:
    void currentRootChanged();
    void navigationStackChanged();
    void hoveredNodeChanged();
    void selectedNodeChanged();
    void lastScanDurationChanged();
    void showSidebarChanged(bool show);
    void showDetailPanelChanged(bool show);
    void collectorItemsChanged();
    // After the moves' outcome is in the collector (and the rescan, if any, has started).
    void isTrashingChanged(bool isTrashing);
    void openFailureChanged();

private:
    // Replaces the stack and makes its last entry the current root; both change before either
    // signal goes out, so observers always see the invariant.
    void setNavigation(QList<FileNodePtr> stack);
    void clearHoverAndSelection();
    void setLastScanDuration(std::optional<double> duration);
    void setCollectorItems(QList<CollectorItem> items);
    void onTrashMoved(const TrashMover::Outcome& outcome);
    void setOpenFailure(const QString& failure);
    void startScan(const QByteArray& path, ScanCoordinator::Walk walk, bool isOpeningFile);
    // A reading of an export stopped: without a tree, its last error is why.
    void openStopped();

    ScanCoordinator* const m_coordinator;
    TrashMover* const m_trashMover;
    FileNodePtr m_currentRoot;
    QList<FileNodePtr> m_navigationStack;
    FileNodePtr m_hoveredNode;
    FileNodePtr m_selectedNode;
    QList<CollectorItem> m_collectorItems;
    NodeLookup m_nodeLookup;
    FileNodePtr m_lookupTree; // keeps the tree of m_nodeLookup alive
    std::optional<double> m_lastScanDuration;
    bool m_showSidebar = true;
    bool m_showDetailPanel = true;
    bool m_isOpeningFile = false;
    QString m_openFailure;
};

} // namespace orvane
