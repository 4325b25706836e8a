#include "SidebarAccessible.h"

#include "SidebarRowAccessible.h"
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
    return int(view()->rowCount());
}

QAccessibleInterface* SidebarAccessible::child(int index) const {
    if (index < 0 || index >= childCount())
        return nullptr;
    while (m_rows.size() <= std::size_t(index)) {
        auto* row = new SidebarRowAccessible(view(), int(m_rows.size()));
        m_rows.push_back(QAccessible::registerAccessibleInterface(row));
    }
    return QAccessible::accessibleInterface(m_rows[std::size_t(index)]);
}

int SidebarAccessible::indexOfChild(const QAccessibleInterface* child) const {
    for (std::size_t i = 0; i < m_rows.size() && int(i) < childCount(); ++i) {
        if (QAccessible::accessibleInterface(m_rows[i]) == child)
            return int(i);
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
    for (int i = 0; i < childCount(); ++i) {
        if (view()->rowRect(i).contains(pos))
            return child(i);
    }
    return nullptr;
}

} // namespace orvane
