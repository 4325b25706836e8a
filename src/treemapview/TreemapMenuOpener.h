#pragma once

#include "CoalescedCall.h"

#include <QPoint>

#include <functional>
#include <memory>
#include <optional>

class QContextMenuEvent;
class QMenu;

namespace orvane {

// Opens the canvas's context menu: at the pointer for a click, at the keyboard's tile for the Menu key
// and Shift+F10. The Menu key can come twice, as the key and as the context menu event some platforms
// make of it: together they open one menu, once both have arrived.
class TreemapMenuOpener final {
public:
    struct Calls {
        // The menu for the hovered tile; empty when nothing (known) is hovered, and then not shown.
        std::function<std::unique_ptr<QMenu>()> makeMenu;
        // Where on the screen the keyboard's tile lies, if there is one.
        std::function<std::optional<QPoint>()> tileCenter;
        // Called as a menu opens and again once it has closed.
        std::function<void()> openChanged;
    };

    // `owner` holds this object.
    TreemapMenuOpener(QObject* owner, Calls calls);
    TreemapMenuOpener(const TreemapMenuOpener&) = delete;
    TreemapMenuOpener& operator=(const TreemapMenuOpener&) = delete;

    bool isOpen() const { return m_isOpen; }
    // The Menu key or Shift+F10 was pressed.
    void keyPressed() { m_keyboardMenu.request(); }
    void contextMenuEvent(const QContextMenuEvent& event);

private:
    void openAtTile();
    void open(const QPoint& globalPosition);

    Calls m_calls;
    CoalescedCall m_keyboardMenu;
    bool m_isOpen = false;
};

} // namespace orvane
