/*
 * Answers for one row by looking its index up in the view on every call. The object stands for a
 * position, not an entry, so after the list changes it describes whatever row now has that index.
 * Text, rectangle, state and the press action all check isValid first, which fails once the view
 * is destroyed or the list has become too short.
 */
#include "SidebarRowAccessible.h"

#include "SidebarView.h"
#include "model/FileNode.h"

#include <QWidget>

namespace orvane {

bool SidebarRowAccessible::isValid() const {
    return m_view && m_index < m_view->rowCount();
}

QString SidebarRowAccessible::text(QAccessible::Text type) const {
    if (!isValid() || type != QAccessible::Name)
        return {};
    return m_view->rowAccessibleName(m_index);
}

QRect SidebarRowAccessible::rect() const {
    if (!isValid())
        return {};
    return onScreen(m_view->rowRect(m_index));
}

QAccessible::State SidebarRowAccessible::state() const {
    QAccessible::State state;
    if (!isValid()) {
        // A client may still hold this object after its row has gone, so it gets the invalid flag
        // alone and the view is not read.
        state.invalid = true;
        return state;
    }
    state.focusable = true;
    state.selectable = true;
    state.focused = m_view->hasFocus() && m_view->focusedRow() == m_index;
    const FileNodePtr& selected = m_view->selectedNode();
    state.selected = selected && selected->id() == m_view->rowNode(m_index)->id();
    state.offscreen = !m_view->viewport()->rect().intersects(m_view->rowRect(m_index));
    return state;
}

void* SidebarRowAccessible::interface_cast(QAccessible::InterfaceType type) {
    // The action interface is a second base class at its own address within the object. The cast
    // adjusts the pointer before it becomes void*; returning plain this would hand out the wrong
    // address.
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
}

QStringList SidebarRowAccessible::actionNames() const {
    return {pressAction()};
}

void SidebarRowAccessible::doAction(const QString& actionName) {
    if (actionName == pressAction() && isValid())
        m_view->activateRow(m_index);
}

QStringList SidebarRowAccessible::keyBindingsForAction(const QString&) const {
    return {};
}

} // namespace orvane
