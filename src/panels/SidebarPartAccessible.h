#pragma once

#include <QAccessibleInterface>
#include <QPointer>

namespace orvane {

class SidebarView;

// What every painted part of the sidebar has in common for assistive technology: a childless item of
// the sidebar's list, known by its index, read from the view whenever it is asked.
class SidebarPartAccessible : public QAccessibleInterface {
public:
    SidebarPartAccessible(SidebarView* view, int index) : m_view(view), m_index(index) {}

    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override {}

protected:
    // `area` of the view's viewport on the screen.
    QRect onScreen(const QRect& area) const;

    QPointer<SidebarView> m_view;
    int m_index;
};

} // namespace orvane
