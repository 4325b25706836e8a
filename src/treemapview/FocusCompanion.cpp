#include "FocusCompanion.h"

#include <QApplication>

#include <utility>

namespace orvane {

FocusCompanion::FocusCompanion(const QWidget* canvas, std::function<void()> left)
    : m_canvas(canvas), m_left(std::move(left)) {}

bool FocusCompanion::holds(const QWidget* widget) const {
    return m_companion && widget && (widget == m_companion || m_companion->isAncestorOf(widget));
}

void FocusCompanion::watch() {
    if (m_watch)
        return;
    // This object, not the canvas, receives: it is gone before the canvas's own teardown moves the focus.
    m_watch = connect(qApp, &QApplication::focusChanged, this,
                      [this](const QWidget*, const QWidget* now) { focusMoved(now); });
}

void FocusCompanion::focusMoved(const QWidget* now) {
    // No focus widget: the window lost the focus for a while; a popup: a menu opened from there.
    if (!now || holds(now) || now->window()->windowType() == Qt::Popup)
        return;
    disconnect(m_watch);
    m_watch = {};
    if (now != m_canvas)
        m_left();
}

} // namespace orvane
