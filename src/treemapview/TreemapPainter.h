#pragma once

#include "model/FileNodePtr.h"
#include "treemap/TreemapRect.h"
#include "treemap/TreemapStyle.h"

#include <QFont>
#include <QList>
#include <QRectF>
#include <QUuid>

#include <array>
#include <functional>
#include <optional>

class QColor;
class QPainter;

namespace orvane {

// Draws treemap tiles from plain inputs, with no widget behind it, so that a layer of tiles can be
// painted into an image on any thread. Its fonts are taken from the theme when it is made.
class TreemapPainter final {
public:
    // The node a tile shows, found by its id; an empty handle for a node that is gone.
    using NodeResolver = std::function<FileNodePtr(const QUuid&)>;

    // The hovered tile and the selected node a drawing shows.
    struct Highlight {
        std::optional<QUuid> hoveredID;  // a tile's id
        std::optional<QUuid> selectedID; // a node's id
        bool anyFocus() const { return hoveredID || selectedID; }
        bool operator==(const Highlight&) const = default;
    };

    TreemapPainter();

    static constexpr double BackgroundRadius = 8;
    static constexpr double FocusRingWidth = 2;

    // The background: a diagonal gradient in a rounded rectangle filling `size`.
    static void drawBackground(QPainter& painter, const QSizeF& size);
    // The keyboard focus ring in `color`: a line FocusRingWidth wide just inside the background's edge,
    // clear of the tiles' shapes (inset further).
    static void drawFocusRing(QPainter& painter, const QSizeF& size, const QColor& color);
    // Name labels keep clear of `obstacle` (the control laid over the tiles), a null rectangle for none.
    void setLabelObstacle(const QRectF& obstacle) { m_labelObstacle = obstacle; }
    const QRectF& labelObstacle() const { return m_labelObstacle; }

    // The tiles of `blocks` whose rectangles meet `region` (all of them when it is null), in list order,
    // for `highlight`. A tile whose node `resolver` does not know is drawn as a grey folder. Draws no
    // background.
    void draw(QPainter& painter, const QList<TreemapRect>& blocks, const NodeResolver& resolver,
              const Highlight& highlight, const QRectF& region = {}) const;

private:
    void drawTile(QPainter& painter, const TreemapRect& block, const NodeResolver& resolver, bool isHovered,
                  bool isSelected, bool anyFocus) const;
    void drawLabel(QPainter& painter, const TreemapRect& block, const QRectF& inner, const FileNode* node,
                   double hue, double saturation) const;

    // The name pill's fonts by whole pixel size, from the smallest label size up.
    std::array<QFont, int(TreemapStyle::MaxLabelFontSize - TreemapStyle::MinLabelFontSize) + 1> m_nameFonts;
    QFont m_sizeFont;
    QRectF m_labelObstacle;
};

} // namespace orvane
