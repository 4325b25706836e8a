#include "OrvaneApp.h"

#include "ContentView.h"
#include "ScanExportRun.h"

#include <QMainWindow>
#include <QMenuBar>
#include <QToolBar>

namespace orvane {

namespace {
// The content's size when the window opens; the menu bar and the toolbar come on top of it.
constexpr QSize DefaultContentSize(900, 650);
} // namespace

OrvaneApp::OrvaneApp(const SystemServices& services, FolderChooser& chooser)
    : m_state(services.trash), m_window(std::make_unique<QMainWindow>()),
      m_content(new ContentView(m_state, services, chooser)) {
    m_window->setCentralWidget(m_content);
    m_window->addToolBar(Qt::TopToolBarArea, m_content->toolBar());

    QMenu* file = m_window->menuBar()->addMenu(QStringLiteral("&File"));
    QAction* scanFolder = file->addAction(QStringLiteral("Scan Folder..."));
    scanFolder->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    connect(scanFolder, &QAction::triggered, m_content, &ContentView::chooseFolder);
    QAction* openScanFile = file->addAction(QStringLiteral("Open Scan File..."));
    openScanFile->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    connect(openScanFile, &QAction::triggered, m_content, &ContentView::chooseScanFile);
    QAction* exportScan = file->addAction(QStringLiteral("Export Scan..."));
    exportScan->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    connect(exportScan, &QAction::triggered, m_content, &ContentView::exportScan);
    // Only a scan of this machine has a folder here to export.
    const auto updateExport = [this, exportScan] { exportScan->setEnabled(m_content->canExportScan()); };
    connect(&m_state, &AppState::currentRootChanged, exportScan, updateExport);
    connect(&m_content->exportRun(), &ScanExportRun::finished, exportScan, updateExport);
    updateExport();
    file->addSeparator();
    QAction* quit = file->addAction(QStringLiteral("&Quit"));
    quit->setShortcut(QKeySequence::Quit);
    connect(quit, &QAction::triggered, m_window.get(), &QMainWindow::close);

    const int chrome = m_window->menuBar()->sizeHint().height() + m_content->toolBar()->sizeHint().height();
    m_window->resize(DefaultContentSize.width(), DefaultContentSize.height() + chrome);
}

OrvaneApp::~OrvaneApp() = default;

void OrvaneApp::show() {
    // The window opens with the focus on no control in particular: Tab then starts at the toolbar.
    m_content->setFocus();
    m_window->show();
}

} // namespace orvane
