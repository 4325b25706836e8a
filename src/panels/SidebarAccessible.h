#pragma once

#include "accessibility/PaintedListAccessible.h"

namespace orvane {

class SidebarView;

// The sidebar as assistive technology sees it: a list whose items are the painted rows, each named
// by its entry's name, size and date, and pressed as a click on it would be, followed by the
// summary's lines as static texts ("Files 503").
class SidebarAccessible final : public PaintedListAccessible {
public:
    explicit SidebarAccessible(SidebarView* view);

    // Makes every SidebarView answer with this interface (once per process).
    static void install();

    int itemCount() const override;
    quint64 itemsGeneration() const override;
    QAccessible::Role itemRole(int item) const override;
    QString itemText(int item, QAccessible::Text type) const override;
    QRect itemRect(int item) const override;
    QAccessible::State itemState(int item) const override;
    int focusedItem() const override;
    bool isPressable(int item) const override;
    void press(int item) const override;

private:
    SidebarView* view() const;
    bool isRow(int item) const;
    // The item's place in the view's viewport (scrolled).
    QRect placeInViewport(int item) const;
};

} // namespace orvane
