#pragma once

#include "model/FileNodePtr.h"
#include "system/SystemServices.h"

#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QToolBar;
class QVBoxLayout;

namespace orvane {

class AdministratorScan;
class AppState;
class CollectorView;
class MainContentView;
class RestrictedNotice;
class FileNode;
class FolderChooser;
class ScanExportRun;

// The window's root view: the start, progress or treemap screen as the application state asks, the
// window's toolbar, and the wiring of each screen's requests to the state and the platform.
class ContentView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ContentView)

public:
    enum class Screen { Start, Progress, Treemap };
    Q_ENUM(Screen)

    ContentView(AppState& state, const SystemServices& services, FolderChooser& chooser,
                QWidget* parent = nullptr);
    ~ContentView() override;

    // The toolbar for the window that holds this view.
    QToolBar* toolBar() const { return m_toolBar; }
    Screen screen() const { return m_screen; }
    QWidget* screenWidget() const { return m_screenWidget; }

    // Asks the user for a folder and scans it once one is confirmed; a cancel changes nothing.
    void chooseFolder();
    // Asks the user for an export file and opens it.
    void chooseScanFile();
    // Whether the shown tree is a scan of this machine, whose folder can be exported.
    bool canExportScan() const;
    // Asks where to write and writes the export of the shown scan's folder, with progress.
    void exportScan();
    ScanExportRun& exportRun() const { return *m_exportRun; }

Q_SIGNALS:
    void screenChanged(ContentView::Screen screen);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Escape goes one folder up.
    void keyPressEvent(QKeyEvent* event) override;

private:
    QAction* addToolBarItem(const QString& title, const QString& symbol, const QString& helpText,
                            void (ContentView::*action)());
    void updateToolBar();
    void goHome();
    void navigateUp();
    void rescan();
    void toggleSidebar();
    void toggleDetailPanel();

    Screen wantedScreen() const;
    void stateChanged();
    void retireScreen();
    void buildScreen();
    // Hands each new scan result to the state's post-scan handling.
    void handleScanResult();
    // Tab and Shift+Tab follow the reading order: the toolbar, then the shown screen's controls. The
    // chain is laid once the screen's controls exist, and again whenever they are made anew.
    void scheduleFocusOrder();
    void orderFocusChain();

    // Where each screen and each part of the treemap screen is made.
    QWidget* makeStartScreen();
    QWidget* makeProgressScreen();
    QWidget* makeTreemapScreen();
    MainContentView* makeMainContent();
    CollectorView* makeCollector();
    // The notice of unread folders, or nothing when the scan read every folder.
    RestrictedNotice* makeRestrictedNotice();
    // In place of the collector for a tree read from an export: why nothing can be collected.
    QWidget* makeReadOnlyNote();
    // A file dropped on the start screen is opened as an export.
    bool handleDrop(QEvent* event);

    AppState& m_state;
    // The platform services, for the screens that reveal, copy, trash or list volumes.
    SystemServices m_services;
    FolderChooser& m_chooser;
    AdministratorScan* m_administratorScan;
    ScanExportRun* m_exportRun;

    QToolBar* m_toolBar;
    QAction* m_home;
    QAction* m_back;
    QAction* m_rescan;
    QAction* m_toggleSidebar;
    QAction* m_toggleDetail;

    QVBoxLayout* m_layout;
    QWidget* m_screenWidget = nullptr;
    Screen m_screen = Screen::Start;
    bool m_buildPending = false;
    // The shown screen's controls in reading order.
    std::function<QList<QWidget*>()> m_screenFocusOrder;
    bool m_focusOrderPending = false;

    // The scan result last seen by the post-scan hook, kept by identity without keeping its tree:
    // the tree's owner (still told apart after the tree is freed) and the node within it.
    std::weak_ptr<FileNode> m_seenResult;
    const FileNode* m_seenResultNode = nullptr;
};

} // namespace orvane
