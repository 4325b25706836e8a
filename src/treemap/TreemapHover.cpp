/*
 * Turns pointer, key and focus events into one hovered tile and a set of flags for what the view
 * must refresh. m_keyboardHovers says who owns the tile, while m_keyboardEngaged drives the focus
 * ring, so the ring can go while the keyboard's tile stays. For a new layout, tilesChanged asks
 * once for a placement and rehover carries it out. A change of folder must be recorded with
 * folderChanged before that, or the keyboard's old tile is looked up in the new folder.
 */
#include "TreemapHover.h"

#include "TreemapTiles.h"

#include <utility>

namespace orvane {

namespace {

bool isOtherTile(const std::optional<TreemapRect>& hovered, const TreemapRect& block) {
    // Compared by id, so a tile that only got a new rectangle is not another one.
    return !hovered || hovered->id != block.id;
}

} // namespace

TreemapHover::Change& TreemapHover::Change::operator|=(const Change& other) {
    highlight |= other.highlight;
    report |= other.report;
    tooltip |= other.tooltip;
    ring |= other.ring;
    announce |= other.announce;
    watchCompanion |= other.watchCompanion;
    return *this;
}

TreemapHover::TreemapHover(const TreemapTiles& tiles) : m_tiles(tiles) {}

std::optional<QPointF> TreemapHover::tooltipAnchor() const {
    if (!m_keyboardHovers)
        return m_pointer;
    return m_hovered ? std::optional<QPointF>(m_hovered->rect.center()) : std::nullopt;
}

TreemapHover::Change TreemapHover::pointerMoved(const QPointF& location) {
    // A pointer at rest under a keyboard hover leaves it alone: moves without movement come when
    // widgets appear or vanish under it.
    if (m_keyboardHovers && m_pointer == location)
        return {};
    m_keyboardHovers = false;
    m_pointer = location;
    // Within one tile only the tooltip moves.
    Change change{.tooltip = true};
    const std::optional<TreemapRect> hit = m_tiles.hitTest(location);
    // Moving between two spots without a tile is no change; moving off a tile is one, and empties
    // m_hovered.
    if (hit ? isOtherTile(m_hovered, *hit) : m_hovered.has_value()) {
        m_hovered = hit;
        change.highlight = change.report = true;
    }
    return change;
}

TreemapHover::Change TreemapHover::pointerPressed() {
    return {.ring = std::exchange(m_keyboardEngaged, false)};
}

TreemapHover::Change TreemapHover::pointerLeft() {
    // The keyboard's tile stays when the pointer goes; the pointer's own hover goes with it.
    if (m_keyboardHovers) {
        // The position is forgotten so that a later dropKeyboardHover clears the hover instead of
        // placing it where the pointer no longer is.
        m_pointer.reset();
        return {};
    }
    return clear();
}

std::optional<TreemapInteraction::Direction> TreemapHover::arrowDirection(int key) {
    switch (key) {
    case Qt::Key_Left:
        return TreemapInteraction::Direction::Left;
    case Qt::Key_Right:
        return TreemapInteraction::Direction::Right;
    case Qt::Key_Up:
        return TreemapInteraction::Direction::Up;
    case Qt::Key_Down:
        return TreemapInteraction::Direction::Down;
    default:
        return std::nullopt;
    }
}

TreemapHover::Change TreemapHover::arrowPressed(TreemapInteraction::Direction direction) {
    // With nothing hovered, or a tile no longer shown, the index is negative and the arrow places
    // a starting tile instead of moving.
    const qsizetype current = m_hovered ? m_tiles.shownIndex(m_hovered->id) : -1;
    const std::optional<TreemapRect> next =
        current < 0 ? firstKeyboardTile() : m_tiles.neighbour(current, direction);
    // Without a neighbour that way nothing changes, not even which device owns the hover.
    return next ? hoverByKeyboard(*next) : Change{};
}

TreemapHover::Change TreemapHover::activated() {
    // The keyboard keeps its tile: after a drill-down it is the new folder's first.
    return m_hovered ? hoverByKeyboard(*m_hovered) : Change{};
}

TreemapHover::Change TreemapHover::navigatedUp() {
    // Ownership is taken before the new tiles arrive, so that tilesChanged asks for a placement
    // even with no pointer on the canvas and rehover picks the keyboard's branch.
    m_keyboardHovers = true;
    return engageKeyboard();
}

TreemapHover::Change TreemapHover::focusGained(Qt::FocusReason reason) {
    // Focus by Tab or a shortcut shows a current tile at once. Focus given back with the window or
    // after a menu leaves the keyboard as it was; focus by a click, by the program or with the
    // window at start-up shows no tile until a key is pressed.
    switch (reason) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
        m_keyboardEngaged = true;
        break;
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
        break;
    default:
        m_keyboardEngaged = false;
    }
    Change change{.ring = true};
    if (!m_keyboardEngaged)
        return change;
    // A tile already hovered, even one the pointer placed, is kept and announced without changing
    // its owner.
    if (m_hovered)
        change.announce = true;
    else if (const std::optional<TreemapRect> first = firstKeyboardTile())
        change |= hoverByKeyboard(*first);
    return change;
}

TreemapHover::Change TreemapHover::focusLost(Qt::FocusReason reason, bool toCompanion) {
    Change change{.ring = true};
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
        return change;
    m_keyboardEngaged = false;
    if (m_keyboardHovers && toCompanion)
        change.watchCompanion = true;
    else if (m_keyboardHovers)
        change |= dropKeyboardHover();
    return change;
}

TreemapHover::Change TreemapHover::companionLeft() {
    // The pointer may have taken the hover over while the companion had the focus; then there is
    // nothing to drop.
    return m_keyboardHovers ? dropKeyboardHover() : Change{};
}

void TreemapHover::folderChanged(const std::optional<QUuid>& cameFrom) {
    m_folderChanged = true;
    // Replaced on each change of folder, also by an empty value, so a child remembered from an
    // earlier move up does not linger.
    m_cameFrom = cameFrom;
}

bool TreemapHover::tilesChanged() {
    // Several layouts in a row lead to one request. A true result must be followed by rehover,
    // since further requests are refused until it resets the flag.
    if ((!m_pointer && !m_keyboardHovers) || m_rehoverPending)
        return false;
    m_rehoverPending = true;
    return true;
}

TreemapHover::Change TreemapHover::rehover() {
    m_rehoverPending = false;
    if (m_keyboardHovers)
        m_hovered = keyboardTileAfterChange();
    else if (m_pointer)
        m_hovered = m_tiles.hitTest(*m_pointer);
    else
        return {};
    m_folderChanged = false;
    // Highlight and report are set even when the id is the same, because the tile's rectangle may
    // have changed with the layout.
    return {.highlight = true, .report = true, .tooltip = true, .announce = m_keyboardHovers};
}

TreemapHover::Change TreemapHover::hoverByKeyboard(const TreemapRect& block) {
    m_keyboardHovers = true;
    Change change = engageKeyboard();
    m_folderChanged = false;
    // Compared before m_hovered is overwritten. For activated the two are the same tile, so only
    // the tooltip and the announcement follow, plus the ring if the keyboard was not engaged.
    if (isOtherTile(m_hovered, block))
        change.highlight = change.report = true;
    m_hovered = block;
    change.tooltip = change.announce = true;
    return change;
}

TreemapHover::Change TreemapHover::engageKeyboard() {
    return {.ring = !std::exchange(m_keyboardEngaged, true)};
}

TreemapHover::Change TreemapHover::dropKeyboardHover() {
    // Cleared first, because rehover would otherwise place the keyboard's tile again instead of
    // the pointer's.
    m_keyboardHovers = false;
    return m_pointer ? rehover() : clear();
}

TreemapHover::Change TreemapHover::clear() {
    m_pointer.reset();
    Change change{.report = true, .tooltip = true};
    change.highlight = std::exchange(m_hovered, std::nullopt).has_value();
    return change;
}

std::optional<TreemapRect> TreemapHover::firstKeyboardTile() const {
    if (m_tiles.shownCount() == 0)
        return std::nullopt;
    if (m_cameFrom) {
        // The folder just left may not be among the shown tiles, and then the first tile serves.
        if (std::optional<TreemapRect> left = m_tiles.shownTopLevel(*m_cameFrom))
            return left;
    }
    return m_tiles.shown(0);
}

std::optional<TreemapRect> TreemapHover::keyboardTileAfterChange() const {
    // In the same folder the tile is fetched again by id, which brings its new rectangle. After a
    // change of folder the old tile is not looked up, so the keyboard starts afresh.
    if (m_hovered && !m_folderChanged) {
        if (const qsizetype index = m_tiles.shownIndex(m_hovered->id); index >= 0)
            return m_tiles.shown(index);
    }
    return firstKeyboardTile();
}

} // namespace orvane
