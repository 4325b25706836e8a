/*
 * Pointer events open the menu at once at their own position, while keyboard requests go through
 * m_keyboardMenu and end in openAtTile, which does nothing without a tile.
 */
#include "TreemapMenuOpener.h"

#include <QContextMenuEvent>
#include <QMenu>

#include <utility>

namespace orvane {

TreemapMenuOpener::TreemapMenuOpener(QObject* owner, Calls calls)
    : m_calls(std::move(calls)), m_keyboardMenu(owner, [this] { openAtTile(); }) {}

void TreemapMenuOpener::contextMenuEvent(const QContextMenuEvent& event) {
    if (event.reason() == QContextMenuEvent::Keyboard)
        m_keyboardMenu.request();
    else
        open(event.globalPos());
}

void TreemapMenuOpener::openAtTile() {
    if (const std::optional<QPoint> center = m_calls.tileCenter())
        open(*center);
}

void TreemapMenuOpener::open(const QPoint& globalPosition) {
    const std::unique_ptr<QMenu> menu = m_calls.makeMenu();
    if (menu->isEmpty())
        return;
    // Set before openChanged, so a listener asking isOpen sees the new state; exec then blocks
    // until the menu closes.
    m_isOpen = true;
    m_calls.openChanged();
    menu->exec(globalPosition);
    m_isOpen = false;
    m_calls.openChanged();
}

} // namespace orvane
