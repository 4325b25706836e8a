#pragma once

#include <QAccessibleWidget>

#include <vector>

namespace orvane {

class SidebarView;

// The sidebar as assistive technology sees it: a list whose items are the painted rows, each named
// by its entry's name, size and date, and pressed as a click on it would be, followed by the
// summary's lines as static texts.
class SidebarAccessible final : public QAccessibleWidget {
public:
    explicit SidebarAccessible(SidebarView* view);
    ~SidebarAccessible() override;

    // Makes every SidebarView answer with this interface (once per process).
    static void install();

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* focusChild() const override;
    QAccessibleInterface* childAt(int x, int y) const override;

    SidebarView* view() const;

private:
    // One interface per row index, made when first asked for; rows are read live, so an index
    // beyond the current rows is simply invalid until there are that many again.
    mutable std::vector<QAccessible::Id> m_rows;
    mutable std::vector<QAccessible::Id> m_summaryLines;
};

} // namespace orvane
