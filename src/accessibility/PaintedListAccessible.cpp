/*
 * Presents the items of a self-painted widget to assistive technology as children of a list. Item
 * interfaces are registered with QAccessible, and only their ids are kept here, under the item's
 * index. Every request for an item, by index, point or focus, ends in child(), which first drops
 * the ids of replaced items, so an index does not yield an interface made for an earlier set.
 */
#include "PaintedListAccessible.h"

#include "PaintedItemAccessible.h"

#include <QWidget>

namespace orvane {

PaintedListAccessible::PaintedListAccessible(QWidget* widget)
    : QAccessibleWidget(widget, QAccessible::List) {}

PaintedListAccessible::~PaintedListAccessible() {
    // Not dropStaleItems(): that calls the subclass's itemsGeneration(), and the subclass part is
    // already destroyed here.
    dropItems();
}

void PaintedListAccessible::announceFocus(QWidget* widget, int item) {
    if (item < 0 || !QAccessible::isActive())
        return;
    QAccessibleEvent focus(widget, QAccessible::Focus);
    focus.setChild(item);
    QAccessible::updateAccessibility(&focus);
}

int PaintedListAccessible::childCount() const {
    return itemCount();
}

QAccessibleInterface* PaintedListAccessible::child(int index) const {
    if (index < 0 || index >= itemCount())
        return nullptr;
    dropStaleItems();
    // Grows only as far as the highest index asked for: child(4) on an empty vector leaves five
    // entries, the first four 0.
    if (m_items.size() <= std::size_t(index))
        m_items.resize(std::size_t(index) + 1, 0);
    QAccessible::Id& id = m_items[std::size_t(index)];
    // The generation stamped on the item is current only because dropStaleItems() ran above.
    if (!id)
        id = QAccessible::registerAccessibleInterface(new PaintedItemAccessible(*this, index, m_generation));
    return QAccessible::accessibleInterface(id);
}

int PaintedListAccessible::indexOfChild(const QAccessibleInterface* child) const {
    const auto* item = dynamic_cast<const PaintedItemAccessible*>(child);
    return item && item->list() == this && item->isValid() ? item->index() : -1;
}

QAccessibleInterface* PaintedListAccessible::childAt(int x, int y) const {
    const int item = itemAt(QPoint(x, y));
    return item >= 0 ? child(item) : nullptr;
}

QAccessibleInterface* PaintedListAccessible::focusChild() const {
    const int item = focusedItem();
    return item >= 0 ? child(item) : nullptr;
}

bool PaintedListAccessible::isPressable(int) const {
    return false;
}

void PaintedListAccessible::press(int) const {}

int PaintedListAccessible::itemAt(const QPoint& screenPos) const {
    const int count = itemCount();
    for (int item = 0; item < count; ++item) {
        if (itemRect(item).contains(screenPos))
            return item;
    }
    return -1;
}

void PaintedListAccessible::dropStaleItems() const {
    if (m_generation == itemsGeneration())
        return;
    dropItems();
    m_generation = itemsGeneration();
}

void PaintedListAccessible::dropItems() const {
    for (const QAccessible::Id id : m_items) {
        if (id)
            QAccessible::deleteAccessibleInterface(id);
    }
    m_items.clear();
}

} // namespace orvane
