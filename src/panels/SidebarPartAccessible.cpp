/*
 * Answers what depends on the live view: its window, its accessible parent and screen positions.
 * The first two return null once the view is gone, but onScreen uses it unchecked, so callers test
 * for it first.
 */
#include "SidebarPartAccessible.h"

#include "SidebarView.h"

#include <QWidget>

namespace orvane {

QWindow* SidebarPartAccessible::window() const {
    return m_view ? m_view->window()->windowHandle() : nullptr;
}

QAccessibleInterface* SidebarPartAccessible::parent() const {
    return m_view ? QAccessible::queryAccessibleInterface(m_view.data()) : nullptr;
}

QRect SidebarPartAccessible::onScreen(const QRect& area) const {
    return QRect(m_view->viewport()->mapToGlobal(area.topLeft()), area.size());
}

} // namespace orvane
