/*
 * Presents the painted sidebar as one run of item indices: the rows first, from 0 to rowCount() -
 * 1, then the summary lines. Whether an index is a row, as isRow tells, decides its role, text,
 * place, state and whether it can be pressed. Nothing is cached here: every answer is read from
 * the view when asked for.
 */
#include "SidebarAccessible.h"

#include "SidebarView.h"
#include "model/FileNode.h"

namespace orvane {

SidebarAccessible::SidebarAccessible(SidebarView* view) : PaintedListAccessible(view) {}

void SidebarAccessible::install() {
    PaintedListAccessible::install<SidebarView, SidebarAccessible>();
}

SidebarView* SidebarAccessible::view() const {
    // The cast holds because the constructor accepts nothing but a SidebarView.
    return static_cast<SidebarView*>(widget());
}

bool SidebarAccessible::isRow(int item) const {
    return item < view()->rowCount();
}

int SidebarAccessible::itemCount() const {
    return int(view()->rowCount() + view()->summaryLines().size());
}

quint64 SidebarAccessible::itemsGeneration() const {
    return view()->rowsGeneration();
}

QAccessible::Role SidebarAccessible::itemRole(int item) const {
    return isRow(item) ? QAccessible::ListItem : QAccessible::StaticText;
}

QString SidebarAccessible::itemText(int item, QAccessible::Text type) const {
    if (type != QAccessible::Name)
        return {};
    if (isRow(item))
        return view()->rowAccessibleName(item);
    const auto [title, value] = view()->summaryLines().at(item - view()->rowCount());
    return title + u' ' + value;
}

QRect SidebarAccessible::placeInViewport(int item) const {
    return isRow(item) ? view()->rowRect(item) : view()->summaryLineRect(item - view()->rowCount());
}

QRect SidebarAccessible::itemRect(int item) const {
    const QRect place = placeInViewport(item);
    return QRect(view()->viewport()->mapToGlobal(place.topLeft()), place.size());
}

QAccessible::State SidebarAccessible::itemState(int item) const {
    QAccessible::State state;
    if (isRow(item)) {
        state.focusable = true;
        state.selectable = true;
        const FileNodePtr& selected = view()->selectedNode();
        // Compares ids rather than pointers, and a missing selection leaves every row unselected.
        state.selected = selected && selected->id() == view()->rowNode(item)->id();
    } else {
        state.readOnly = true;
    }
    // An item counts as offscreen once no part of it is in the viewport; one partly scrolled out
    // does not.
    state.offscreen = !view()->viewport()->rect().intersects(placeInViewport(item));
    return state;
}

int SidebarAccessible::focusedItem() const {
    return view()->hasFocus() ? int(view()->focusedRow()) : -1;
}

bool SidebarAccessible::isPressable(int item) const {
    return isRow(item);
}

// Expects a row's index and does not check it; isPressable is what rules out the summary lines.
void SidebarAccessible::press(int item) const {
    view()->activateRow(item);
}

} // namespace orvane
