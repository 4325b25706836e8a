#pragma once

#include <QAccessibleInterface>
#include <QPointer>
#include <QUuid>

namespace orvane {

class TreemapCanvasView;
struct TreemapRect;

// One tile of the treemap canvas as assistive technology sees it: a list item named after its node
// and described by its size and kind ("2.5 GB, folder"). It finds its tile afresh on every question,
// so it is invalid, never dangling, once the tile is gone.
class TreemapTileAccessible final : public QAccessibleInterface {
public:
    TreemapTileAccessible(TreemapCanvasView* canvas, const QUuid& tileID);

    const QUuid& tileID() const { return m_tileID; }

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override;

private:
    // The tile on the canvas, or null when it is no longer shown.
    const TreemapRect* tile() const;

    QPointer<TreemapCanvasView> m_canvas;
    QUuid m_tileID;
};

} // namespace orvane
