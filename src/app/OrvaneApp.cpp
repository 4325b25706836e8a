#include "OrvaneApp.h"

#include <QMainWindow>

namespace orvane {

OrvaneApp::OrvaneApp() : m_window(std::make_unique<QMainWindow>()) {
    m_window->setWindowTitle(QStringLiteral("Orvane"));
    m_window->resize(900, 650);
    m_window->setMinimumSize(800, 600);
}

OrvaneApp::~OrvaneApp() = default;

void OrvaneApp::show() { m_window->show(); }

} // namespace orvane
