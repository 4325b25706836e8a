#pragma once

#include "TreemapPainter.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QRegion>
#include <QSize>

namespace orvane {

// The canvas's tiles drawn ahead into images at its pixel ratio: a base with every tile unhighlighted
// for each focus state (any focus dims every tile), and the frame for the current highlight, made from
// a base by drawing again only the highlighted tiles' rectangles.
class TreemapLayers final {
public:
    using Highlight = TreemapPainter::Highlight;
    using NodeLookup = TreemapPainter::NodeLookup;

    // What the layers show; each change drops every layer.
    void setBlocks(const QList<TreemapRect>& blocks);
    void setLookup(NodeLookup lookup);
    // Where name labels must not go (see TreemapPainter); a change drops every layer. Returns whether
    // it changed.
    bool setLabelObstacle(const QRectF& obstacle);
    const QRectF& labelObstacle() const { return m_painter.labelObstacle(); }

    // The frame for `highlight` in a view of `size` at pixel ratio `ratio`. A size or ratio other than
    // the last frame's drops every layer first.
    const QImage& frame(const Highlight& highlight, const QSize& size, qreal ratio);
    // The frame last made, if it is still there (null once the layers were dropped).
    const QImage& lastFrame() const { return m_frame; }
    // What must be painted again when the highlight changes from the last frame's to `now`: the whole
    // of `bounds` without a frame or when the focus state changes, else the rectangles of the tiles
    // highlighted then and now.
    QRegion changedRegion(const Highlight& now, const QRect& bounds) const;
    // True while one focus state has its base and the other has none.
    bool lacksABase() const;
    // Draws the missing base, when the other one is there and was drawn for `size` and `ratio`.
    void completeBases(const QSize& size, qreal ratio);

private:
    void drop();
    // Makes `layer` a transparent image of the view's size in pixels, in the memory it has when that
    // fits and nothing shares it: new memory costs a page fault every 4 KiB, tens of milliseconds
    // for a layer of the whole view.
    void prepareLayer(QImage& layer) const;
    void renderBase(bool anyFocus);
    // The rectangles, in whole pixels within `bounds`, of the tiles `highlight` highlights.
    QList<QRect> highlightRects(const Highlight& highlight, const QRect& bounds) const;

    TreemapPainter m_painter;
    QList<TreemapRect> m_blocks;
    QHash<QUuid, qsizetype> m_blockIndex; // by tile id
    NodeLookup m_lookup;

    QSize m_size;
    qreal m_ratio = 0;
    QImage m_base[2]; // by anyFocus; kept when dropped, for their memory
    bool m_hasBase[2] = {false, false};
    QImage m_frame;
    Highlight m_frameHighlight; // what m_frame shows, when there is one
};

} // namespace orvane
