#include "SidebarRowAccessible.h"

#include "SidebarView.h"
#include "model/FileNode.h"

#include <QWidget>

namespace orvane {

SidebarRowAccessible::SidebarRowAccessible(SidebarView* view, int row) : m_view(view), m_row(row) {}

bool SidebarRowAccessible::isValid() const {
    return m_view && m_row < m_view->rowCount();
}

QWindow* SidebarRowAccessible::window() const {
    return m_view ? m_view->window()->windowHandle() : nullptr;
}

QAccessibleInterface* SidebarRowAccessible::parent() const {
    return m_view ? QAccessible::queryAccessibleInterface(m_view.data()) : nullptr;
}

QString SidebarRowAccessible::text(QAccessible::Text type) const {
    if (!isValid() || type != QAccessible::Name)
        return {};
    return m_view->rowAccessibleName(m_row);
}

QRect SidebarRowAccessible::rect() const {
    if (!isValid())
        return {};
    const QRect row = m_view->rowRect(m_row);
    return QRect(m_view->viewport()->mapToGlobal(row.topLeft()), row.size());
}

QAccessible::State SidebarRowAccessible::state() const {
    QAccessible::State state;
    if (!isValid()) {
        state.invalid = true;
        return state;
    }
    state.focusable = true;
    state.selectable = true;
    state.focused = m_view->hasFocus() && m_view->focusedRow() == m_row;
    const FileNodePtr& selected = m_view->selectedNode();
    state.selected = selected && selected->id() == m_view->rowNode(m_row)->id();
    state.offscreen = !m_view->viewport()->rect().intersects(m_view->rowRect(m_row));
    return state;
}

void* SidebarRowAccessible::interface_cast(QAccessible::InterfaceType type) {
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
}

QStringList SidebarRowAccessible::actionNames() const {
    return {pressAction()};
}

void SidebarRowAccessible::doAction(const QString& actionName) {
    if (actionName == pressAction() && isValid())
        m_view->activateRow(m_row);
}

QStringList SidebarRowAccessible::keyBindingsForAction(const QString&) const {
    return {};
}

} // namespace orvane
