/*
 * Answers accessibility queries about one item by forwarding them to the list with the stored
 * index. Text, rectangle, state and press first go through isValid(), so a stale item gives empty
 * or invalid answers and presses nothing, rather than reaching whatever now has its index.
 */
#include "PaintedItemAccessible.h"

#include "PaintedListAccessible.h"

namespace orvane {

PaintedItemAccessible::PaintedItemAccessible(const PaintedListAccessible& list, int index, quint64 generation)
    : m_list(list), m_index(index), m_generation(generation), m_role(list.itemRole(index)),
      m_isPressable(list.isPressable(index)) {}

bool PaintedItemAccessible::isValid() const {
    // The list is tested first, so an invalid one is not asked about its items. An item made in
    // generation 7 fails once the list reports 8, even if its index is still in range.
    return m_list.isValid() && m_generation == m_list.itemsGeneration() && m_index < m_list.itemCount();
}

QWindow* PaintedItemAccessible::window() const {
    return m_list.isValid() ? m_list.window() : nullptr;
}

QAccessibleInterface* PaintedItemAccessible::parent() const {
    // The list hands out its items from const calls; it is the one that may change.
    return const_cast<PaintedListAccessible*>(&m_list);
}

QString PaintedItemAccessible::text(QAccessible::Text type) const {
    return isValid() ? m_list.itemText(m_index, type) : QString();
}

QRect PaintedItemAccessible::rect() const {
    return isValid() ? m_list.itemRect(m_index) : QRect();
}

QAccessible::State PaintedItemAccessible::state() const {
    if (!isValid()) {
        QAccessible::State state;
        state.invalid = true;
        return state;
    }
    QAccessible::State state = m_list.itemState(m_index);
    // Replaces whatever focus flag itemState() set.
    state.focused = m_list.focusedItem() == m_index;
    return state;
}

void* PaintedItemAccessible::interface_cast(QAccessible::InterfaceType type) {
    // The cast matters: with two base classes, a bare `this` turned into void* would not point at
    // the action interface.
    return type == QAccessible::ActionInterface && m_isPressable
               ? static_cast<QAccessibleActionInterface*>(this)
               : nullptr;
}

QStringList PaintedItemAccessible::actionNames() const {
    return m_isPressable ? QStringList{pressAction()} : QStringList();
}

void PaintedItemAccessible::doAction(const QString& actionName) {
    if (m_isPressable && actionName == pressAction() && isValid())
        m_list.press(m_index);
}

QStringList PaintedItemAccessible::keyBindingsForAction(const QString&) const {
    return {};
}

} // namespace orvane
