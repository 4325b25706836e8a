#pragma once

#include "state/AppState.h"
#include "system/SystemServices.h"

#include <QObject>

#include <memory>

class QMainWindow;

namespace orvane {

class ContentView;
class FolderChooser;

// The application: the one AppState for the life of the process and the one main window, with the
// File menu's "Scan Folder...", "Open Scan File..." and "Export Scan..." commands and the ContentView
// as the window's content.
class OrvaneApp final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OrvaneApp)

public:
    // The services and the chooser must outlive the application object.
    OrvaneApp(const SystemServices& services, FolderChooser& chooser);
    ~OrvaneApp() override;

    void show();

    AppState& appState() { return m_state; }
    QMainWindow& window() const { return *m_window; }
    ContentView& contentView() const { return *m_content; }

private:
    AppState m_state;
    std::unique_ptr<QMainWindow> m_window;
    ContentView* m_content;
};

} // namespace orvane
