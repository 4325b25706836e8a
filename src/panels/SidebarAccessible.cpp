#include "SidebarAccessible.h"

#include "SidebarRowAccessible.h"
#include "SidebarSummaryAccessible.h"
#include "SidebarView.h"

namespace orvane {

namespace {

QAccessibleInterface* createForSidebar(const QString&, QObject* object) {
    if (auto* view = qobject_cast<SidebarView*>(object))
        return new SidebarAccessible(view);
    return nullptr;
}

} // namespace

SidebarAccessible::SidebarAccessible(SidebarView* view) : QAccessibleWidget(view, QAccessible::List) {}

SidebarAccessible::~SidebarAccessible() {
    for (const QAccessible::Id id : m_rows)
        QAccessible::deleteAccessibleInterface(id);
    for (const QAccessible::Id id : m_summaryLines)
        QAccessible::deleteAccessibleInterface(id);
}

void SidebarAccessible::install() {
    static const bool installed = [] {
        QAccessible::installFactory(&createForSidebar);
        return true;
    }();
    Q_UNUSED(installed);
}

SidebarView* SidebarAccessible::view() const {
    return static_cast<SidebarView*>(widget());
}

int SidebarAccessible::childCount() const {
    return int(view()->rowCount() + view()->summaryLines().size());
}

QAccessibleInterface* SidebarAccessible::child(int index) const {
    if (index < 0 || index >= childCount())
        return nullptr;
    const int rows = int(view()->rowCount());
    if (index < rows) {
        while (m_rows.size() <= std::size_t(index))
            m_rows.push_back(QAccessible::registerAccessibleInterface(
                new SidebarRowAccessible(view(), int(m_rows.size()))));
        return QAccessible::accessibleInterface(m_rows[std::size_t(index)]);
    }
    const auto line = std::size_t(index - rows);
    while (m_summaryLines.size() <= line)
        m_summaryLines.push_back(QAccessible::registerAccessibleInterface(
            new SidebarSummaryAccessible(view(), int(m_summaryLines.size()))));
    return QAccessible::accessibleInterface(m_summaryLines[line]);
}

int SidebarAccessible::indexOfChild(const QAccessibleInterface* child) const {
    const int rows = int(view()->rowCount());
    for (std::size_t i = 0; i < m_rows.size() && int(i) < rows; ++i) {
        if (QAccessible::accessibleInterface(m_rows[i]) == child)
            return int(i);
    }
    for (std::size_t i = 0; i < m_summaryLines.size() && int(rows + i) < childCount(); ++i) {
        if (QAccessible::accessibleInterface(m_summaryLines[i]) == child)
            return rows + int(i);
    }
    return -1;
}

QAccessibleInterface* SidebarAccessible::focusChild() const {
    if (!view()->hasFocus())
        return nullptr;
    return child(int(view()->focusedRow()));
}

QAccessibleInterface* SidebarAccessible::childAt(int x, int y) const {
    const QPoint pos = view()->viewport()->mapFromGlobal(QPoint(x, y));
    const int rows = int(view()->rowCount());
    for (int i = 0; i < rows; ++i) {
        if (view()->rowRect(i).contains(pos))
            return child(i);
    }
    for (int i = rows; i < childCount(); ++i) {
        if (view()->summaryLineRect(i - rows).contains(pos))
            return child(i);
    }
    return nullptr;
}

} // namespace orvane
