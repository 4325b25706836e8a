#pragma once

#include <QObject>

#include <memory>

class QMainWindow;

namespace orvane {

// Sets up the application (dark style, icon theme) and opens the one main window.
class OrvaneApp final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OrvaneApp)

public:
    OrvaneApp();
    ~OrvaneApp() override;

    void show();

private:
    std::unique_ptr<QMainWindow> m_window;
};

} // namespace orvane
