#include "SidebarSummaryAccessible.h"

#include "SidebarView.h"

#include <QWidget>

namespace orvane {

SidebarSummaryAccessible::SidebarSummaryAccessible(SidebarView* view, int line)
    : m_view(view), m_line(line) {}

bool SidebarSummaryAccessible::isValid() const {
    return m_view && m_line < m_view->summaryLines().size();
}

QWindow* SidebarSummaryAccessible::window() const {
    return m_view ? m_view->window()->windowHandle() : nullptr;
}

QAccessibleInterface* SidebarSummaryAccessible::parent() const {
    return m_view ? QAccessible::queryAccessibleInterface(m_view.data()) : nullptr;
}

QString SidebarSummaryAccessible::text(QAccessible::Text type) const {
    if (!isValid() || type != QAccessible::Name)
        return {};
    const auto [title, value] = m_view->summaryLines().at(m_line);
    return title + u' ' + value;
}

QRect SidebarSummaryAccessible::rect() const {
    if (!isValid())
        return {};
    const QRect line = m_view->summaryLineRect(m_line);
    return QRect(m_view->viewport()->mapToGlobal(line.topLeft()), line.size());
}

QAccessible::State SidebarSummaryAccessible::state() const {
    QAccessible::State state;
    state.invalid = !isValid();
    state.readOnly = true;
    state.offscreen = isValid() && !m_view->viewport()->rect().intersects(m_view->summaryLineRect(m_line));
    return state;
}

} // namespace orvane
