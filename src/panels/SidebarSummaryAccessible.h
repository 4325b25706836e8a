#pragma once

#include <QAccessibleInterface>
#include <QPointer>

namespace orvane {

class SidebarView;

// One painted line of the sidebar's summary for assistive technology: a static text read from the
// view whenever it is asked, "Files 503".
class SidebarSummaryAccessible final : public QAccessibleInterface {
public:
    SidebarSummaryAccessible(SidebarView* view, int line);

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text type) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    QAccessible::State state() const override;

private:
    QPointer<SidebarView> m_view;
    int m_line;
};

} // namespace orvane
