#pragma once

#include <QPointF>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <optional>

namespace orvane {

class FileNode;
struct TreemapRect;

// The hover tooltip: the hovered tile's name and size in a small box centred near the pointer, always
// whole inside the canvas. It is a child of the canvas of its own, above the tiles and the navigate-up
// control, so that moving it repaints only what it uncovers; pointer events pass through it.
class TreemapTooltip final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TreemapTooltip)

public:
    struct Content {
        QString name;
        QString sizeText;
        QPointF center; // where the placement rule puts its centre, in the canvas's coordinates
        QRectF box;     // where it is drawn: around that centre, moved in where it would be cut
    };

    explicit TreemapTooltip(QWidget* canvas);

    // What the tooltip says for `block` with the pointer at `pointer` in a canvas `canvasWidth` wide,
    // and where: its node's name and size, or the tile's own when the node is unknown (null).
    static Content content(const TreemapRect& block, const FileNode* node, const QPointF& pointer,
                           double canvasWidth);
    // Draws `content` in the canvas's coordinates.
    static void draw(QPainter& painter, const Content& content);

    // Shows what the tooltip says for `block` (of `node`) with the pointer at `pointer` over the canvas,
    // or hides it for no block or no pointer.
    void showFor(const std::optional<TreemapRect>& block, const FileNode* node,
                 const std::optional<QPointF>& pointer);
    const std::optional<Content>& shownContent() const { return m_content; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<Content> m_content;
};

} // namespace orvane
