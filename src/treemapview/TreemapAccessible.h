#pragma once

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QUuid>

namespace orvane {

class TreemapCanvasView;

// What assistive technology sees of the treemap canvas: a list named "Treemap" of the tiles shown, in
// drawing order, then the navigate-up control while it is shown; the keyboard's tile is focused.
class TreemapAccessible final : public QAccessibleWidget {
public:
    explicit TreemapAccessible(TreemapCanvasView* canvas);
    ~TreemapAccessible() override;

    // Has QAccessible build this interface for every treemap canvas; the first call does it.
    static void install();

    QString text(QAccessible::Text t) const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

private:
    TreemapCanvasView* canvas() const;
    // The item of the shown tile at `index`.
    QAccessibleInterface* tile(qsizetype index) const;
    // Forgets the tile items when the canvas's tiles changed since they were made.
    void dropStaleTiles() const;
    void dropTiles() const;
    // The navigate-up control while it is shown, else null.
    QWidget* shownNavigateUp() const;

    mutable QHash<QUuid, QAccessible::Id> m_tiles;
    mutable quint64 m_generation = 0;
};

} // namespace orvane
