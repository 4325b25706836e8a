#pragma once

#include "TreemapInteraction.h"
#include "TreemapRect.h"

#include <QPointF>
#include <QUuid>

#include <optional>

namespace orvane {

class TreemapTiles;

// The one hovered tile that pointer and keyboard share, whichever moved last placing it, and whether
// the keyboard works the canvas (its focus ring shows then). Events come in, and each answers with
// what changed, for the view to draw, report and announce.
class TreemapHover final {
public:
    // What an event changed.
    struct Change {
        bool highlight = false; // the hovered tile may be another: draw it again
        bool report = false;    // tell the application which node is hovered now
        bool tooltip = false;   // the tooltip's tile or anchor may have moved
        bool ring = false;      // the focus ring may show or hide
        bool announce = false;  // tell assistive technology of the keyboard's tile
        // The focus went to the companion (the view that describes the keyboard's tile) and the
        // keyboard's tile stays until the focus goes on from there (companionLeft).
        bool watchCompanion = false;

        Change& operator|=(const Change& other);
    };

    explicit TreemapHover(const TreemapTiles& tiles);

    const std::optional<TreemapRect>& hovered() const { return m_hovered; }
    // Where the pointer rests on the canvas, if it does.
    const std::optional<QPointF>& pointer() const { return m_pointer; }
    // Whether the keyboard placed the hovered tile last (rather than the pointer).
    bool keyboardHovers() const { return m_keyboardHovers; }
    // Set while the user works the canvas by keyboard: focus came by Tab or a key was pressed. It
    // outlasts a menu or another window taking focus for a while.
    bool keyboardEngaged() const { return m_keyboardEngaged; }
    // Where the tooltip is anchored: the pointer, or the centre of the keyboard's tile.
    std::optional<QPointF> tooltipAnchor() const;

    Change pointerMoved(const QPointF& location);
    // Any button: the pointer takes over from the keyboard, and the focus ring goes until a key.
    Change pointerPressed();
    Change pointerLeft();

    // The way an arrow key moves the keyboard's tile, if `key` is one.
    static std::optional<TreemapInteraction::Direction> arrowDirection(int key);
    Change arrowPressed(TreemapInteraction::Direction direction);
    // Return or Enter, before the hovered tile is clicked.
    Change activated();
    // Backspace going up: the keyboard takes the hover, the new folder's tiles place it.
    Change navigatedUp();
    Change focusGained(Qt::FocusReason reason);
    // `toCompanion`: the new focus widget is in the companion.
    Change focusLost(Qt::FocusReason reason, bool toCompanion);
    // The focus went on from the companion to a widget other than the canvas.
    Change companionLeft();

    // Another folder is shown; `cameFrom` is its child that the navigation up came from.
    void folderChanged(const std::optional<QUuid>& cameFrom);
    // New tiles: returns whether the hover must be placed again (rehover) once the change that brought
    // them is complete, and not yet asked for.
    bool tilesChanged();
    // Places the hover on the new tiles: the pointer's tile, or the keyboard's (the same one while the
    // folder is the same and it is still shown, else the first).
    Change rehover();

private:
    Change hoverByKeyboard(const TreemapRect& block);
    // Gives the hover back to the pointer when it rests on the canvas, else clears it.
    Change dropKeyboardHover();
    Change clear();
    Change engageKeyboard();
    // Where the keyboard starts in the shown folder: the folder just left when it is a tile, else the
    // first tile.
    std::optional<TreemapRect> firstKeyboardTile() const;
    std::optional<TreemapRect> keyboardTileAfterChange() const;

    const TreemapTiles& m_tiles;
    std::optional<TreemapRect> m_hovered;
    std::optional<QPointF> m_pointer;
    std::optional<QUuid> m_cameFrom;
    bool m_keyboardHovers = false;
    bool m_keyboardEngaged = false;
    bool m_folderChanged = false; // since the keyboard's tile was last placed
    bool m_rehoverPending = false;
};

} // namespace orvane
