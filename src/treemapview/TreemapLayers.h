#pragma once

#include "TreemapPainter.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QRegion>
#include <QSize>

#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <vector>

class QThreadPool;

namespace orvane {

// The canvas's tiles drawn ahead into images at its pixel ratio: a base with every tile unhighlighted
// for each focus state (any focus dims every tile), and the frame for the current highlight, made from
// a base by drawing again only the highlighted tiles' rectangles. What the canvas shows meanwhile is
// decided here too: a stand-in picture on the way to a new size, the background until a new tree's
// tiles are drawn.
class TreemapLayers final {
public:
    // `drawnAhead` is called on the drawing thread when a drawing ahead is done and its base can be
    // taken without waiting; the layers outlive each such call.
    explicit TreemapLayers(std::function<void()> drawnAhead = {});
    // Waits for drawings still running.
    ~TreemapLayers();
    TreemapLayers(const TreemapLayers&) = delete;
    TreemapLayers& operator=(const TreemapLayers&) = delete;

    using Highlight = TreemapPainter::Highlight;
    using NodeResolver = TreemapPainter::NodeResolver;

    // The next tiles are of a tree the layers have not shown before. Drawing them all takes longer than
    // a frame, so they are drawn beside the main thread, and until a frame shows them only the
    // background is shown: there is no picture of that tree to go on showing.
    void expectNewTree() { m_newTree = true; }
    // The tiles, laid out for an area `layoutSize` big (an empty size: for whatever size the view has),
    // for a view now `viewSize` big at pixel ratio `ratio` with `anyFocus`. While the view has another
    // size, on its way to that one, it is shown the picture it had before, else these tiles, stretched
    // to its size. Drops every layer.
    void setBlocks(const QList<TreemapRect>& blocks, const QSize& layoutSize, const QSize& viewSize,
                   qreal ratio, bool anyFocus);
    void setResolver(NodeResolver resolver);
    // Where name labels must not go (see TreemapPainter); a change drops every layer. Returns whether
    // it changed.
    bool setLabelObstacle(const QRectF& obstacle);
    const QRectF& labelObstacle() const { return m_painter.labelObstacle(); }

    // The size the tiles were laid out for, in a view of `viewSize`.
    QSize tilesSize(const QSize& viewSize) const { return m_layoutSize.isEmpty() ? viewSize : m_layoutSize; }
    // True from the tiles of a new tree (expectNewTree) until a frame shows them.
    bool awaitsTiles() const { return m_awaitsTiles; }

    // Paints a view of `viewSize` at pixel ratio `ratio` showing `highlight`: the background while the
    // tiles of a new tree are drawn ahead, the frame of the tiles at their size, or on the way there a
    // stand-in stretched to the view. Returns whether the other focus state's base is wanted ahead
    // (completeBases) once the event loop is idle.
    bool paint(QPainter& painter, const Highlight& highlight, const QSize& viewSize, qreal ratio);
    // What must be painted again when the highlight changes from the last frame's to `now`: the whole
    // of `bounds` without a frame, when the focus state changes or while the tiles are stretched to
    // bounds of another size, else the rectangles of the tiles highlighted then and now.
    QRegion changedRegion(const Highlight& now, const QRect& bounds) const;
    // Draws the missing base ahead, when the other one is there and was drawn for the tiles' size in a
    // view of `viewSize` and for `ratio`. The first change between some and no focus (the pointer
    // entering the treemap, the first hover after a drill-down) then finds it ready, or nearly.
    void completeBases(const QSize& viewSize, qreal ratio);
    // The pool the drawings ahead run on. It is their own: Qt's raster engine splits a large fill
    // across the global pool and waits for the parts, so a drawing must be held up (as tests do)
    // without holding that pool.
    static QThreadPool& pool();

private:
    // A base being drawn beside the main thread, and what it is drawn for.
    struct Ahead {
        std::future<QImage> image;
        // Set once the drawing thread has told of the image and touches nothing of the layers' owner.
        std::future<void> finished;
        // The tiles' nodes, for the drawing thread. Held here until it is done, so that a tree whose
        // last handle this is goes on this thread.
        std::shared_ptr<const QHash<QUuid, FileNodePtr>> nodes;
        QSize size;
        qreal ratio = 0;
        bool anyFocus = false;
        quint64 generation = 0;
    };

    // Replaces what the layers show.
    void setTiles(const QList<TreemapRect>& blocks);
    // The frame for `highlight` in a view of `size` at pixel ratio `ratio`. A size or ratio other than
    // the last frame's drops every layer first.
    const QImage& frame(const Highlight& highlight, const QSize& size, qreal ratio);
    // True while one focus state has its base and the other has none.
    bool lacksABase() const;
    // Starts drawing the base for `anyFocus` at `size` and `ratio` on a thread of the pool, for a view
    // on its way to that size or waiting for its tiles: its first frame there then finds the base
    // drawn, or being drawn. The tiles' nodes are resolved here, first. A change of what the layers
    // show drops the drawing.
    void drawAhead(bool anyFocus, const QSize& size, qreal ratio);
    // Whether the frame for `anyFocus` at `size` and `ratio` can be made without drawing a base on
    // this thread or waiting for one.
    bool isReady(bool anyFocus, const QSize& size, qreal ratio) const;
    // Whether the base for `anyFocus` at `size` and `ratio` is being drawn ahead (done or not).
    bool isDrawingAhead(bool anyFocus, const QSize& size, qreal ratio) const;
    // Whether a frame can be made at once; if not, makes sure the base is being drawn ahead.
    bool frameReady(bool anyFocus, const QSize& size, qreal ratio);
    bool isFor(const Ahead& ahead, bool anyFocus, const QSize& size, qreal ratio) const;
    void drop();
    // Drops every layer and whatever is being drawn ahead: what the layers show has changed.
    void changed();
    // Takes the base for `anyFocus` from the drawing ahead, when that was for what is to be drawn now.
    bool takeAhead(bool anyFocus);
    // Sets the drawing ahead aside until its thread is done with it.
    void abandonAhead();
    // Makes `layer` a transparent image of `size` at `ratio` in pixels, in the memory it has when
    // that fits and nothing shares it: new memory costs a page fault every 4 KiB, tens of
    // milliseconds for a layer of the whole view.
    static void prepareLayer(QImage& layer, const QSize& size, qreal ratio);
    // The tiles' base on a prepared `layer`: the background and every tile, all of them dimmed when
    // anything has the focus. Reads nothing of a TreemapLayers, so any thread can draw it.
    static void drawBase(QImage& layer, const TreemapPainter& painter, const QList<TreemapRect>& blocks,
                         const NodeResolver& resolver, const QSize& size, bool anyFocus);
    void renderBase(bool anyFocus);
    // The rectangles, in whole pixels within `bounds`, of the tiles `highlight` highlights.
    QList<QRect> highlightRects(const Highlight& highlight, const QRect& bounds) const;

    std::function<void()> m_drawnAhead;
    TreemapPainter m_painter;
    QList<TreemapRect> m_blocks;
    QHash<QUuid, qsizetype> m_blockIndex; // by tile id
    NodeResolver m_resolver;
    QSize m_layoutSize;
    QImage m_standIn; // shown while the view is on its way to m_layoutSize
    bool m_newTree = false;
    bool m_awaitsTiles = false;

    QSize m_size;
    qreal m_ratio = 0;
    QImage m_base[2]; // by anyFocus; kept when dropped, for their memory
    bool m_hasBase[2] = {false, false};
    QImage m_frame;
    Highlight m_frameHighlight; // what m_frame shows, when there is one
    quint64 m_generation = 0;   // counts the changes of what the layers show
    std::optional<Ahead> m_ahead;
    std::vector<Ahead> m_abandoned; // still being drawn
};

} // namespace orvane
