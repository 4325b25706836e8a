/*
 * Presents the summary line at m_index to assistive technology, asking the view afresh on each
 * call and giving empty answers when there is no view or no such line.
 */
#include "SidebarSummaryAccessible.h"

#include "SidebarView.h"

namespace orvane {

bool SidebarSummaryAccessible::isValid() const {
    return m_view && m_index < m_view->summaryLines().size();
}

QString SidebarSummaryAccessible::text(QAccessible::Text type) const {
    if (!isValid() || type != QAccessible::Name)
        return {};
    const auto [title, value] = m_view->summaryLines().at(m_index);
    return title + u' ' + value;
}

QRect SidebarSummaryAccessible::rect() const {
    return isValid() ? onScreen(m_view->summaryLineRect(m_index)) : QRect();
}

QAccessible::State SidebarSummaryAccessible::state() const {
    QAccessible::State state;
    state.invalid = !isValid();
    state.readOnly = true;
    // Validity is tested first because the rectangle needs an existing line; both rectangles are
    // in viewport coordinates.
    state.offscreen = isValid() && !m_view->viewport()->rect().intersects(m_view->summaryLineRect(m_index));
    return state;
}

} // namespace orvane
