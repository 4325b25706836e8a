#include "TreemapAccessible.h"

#include "NavigateUpView.h"
#include "TreemapCanvasView.h"
#include "TreemapTileAccessible.h"
#include "model/FileNode.h"

namespace orvane {

namespace {

QAccessibleInterface* makeInterface(const QString&, QObject* object) {
    if (auto* canvas = qobject_cast<TreemapCanvasView*>(object))
        return new TreemapAccessible(canvas);
    return nullptr;
}

} // namespace

TreemapAccessible::TreemapAccessible(TreemapCanvasView* canvas)
    : QAccessibleWidget(canvas, QAccessible::List) {}

TreemapAccessible::~TreemapAccessible() {
    dropTiles();
}

void TreemapAccessible::install() {
    [[maybe_unused]] static const bool installed = [] {
        QAccessible::installFactory(makeInterface);
        return true;
    }();
}

TreemapCanvasView* TreemapAccessible::canvas() const {
    return static_cast<TreemapCanvasView*>(widget());
}

QString TreemapAccessible::text(QAccessible::Text t) const {
    const QString own = QAccessibleWidget::text(t);
    if (!own.isEmpty())
        return own;
    if (t == QAccessible::Name)
        return QStringLiteral("Treemap");
    if (t == QAccessible::Description && canvas()->root())
        return canvas()->root()->displayName();
    return own;
}

int TreemapAccessible::childCount() const {
    return int(canvas()->tiles().shownCount()) + (shownNavigateUp() ? 1 : 0);
}

QAccessibleInterface* TreemapAccessible::child(int index) const {
    const qsizetype tiles = canvas()->tiles().shownCount();
    if (index >= 0 && index < tiles)
        return tile(index);
    if (QWidget* navigateUp = shownNavigateUp(); navigateUp && index == tiles)
        return QAccessible::queryAccessibleInterface(navigateUp);
    return nullptr;
}

int TreemapAccessible::indexOfChild(const QAccessibleInterface* child) const {
    if (!child)
        return -1;
    if (const auto* item = dynamic_cast<const TreemapTileAccessible*>(child))
        return int(canvas()->tiles().shownIndex(item->tileID()));
    if (QWidget* navigateUp = shownNavigateUp(); navigateUp && child->object() == navigateUp)
        return int(canvas()->tiles().shownCount());
    return -1;
}

QAccessibleInterface* TreemapAccessible::childAt(int x, int y) const {
    if (QWidget* navigateUp = shownNavigateUp();
        navigateUp && QRect(navigateUp->mapToGlobal(QPoint(0, 0)), navigateUp->size()).contains(x, y))
        return QAccessible::queryAccessibleInterface(navigateUp);
    const std::optional<TreemapRect> hit = canvas()->tiles().hitTest(canvas()->mapFromGlobal(QPointF(x, y)));
    const qsizetype index = hit ? canvas()->tiles().shownIndex(hit->id) : -1;
    return index >= 0 ? tile(index) : nullptr;
}

QAccessibleInterface* TreemapAccessible::focusChild() const {
    const std::optional<TreemapRect>& current = canvas()->hoveredBlock();
    if (canvas()->hasFocus() && current) {
        if (const qsizetype index = canvas()->tiles().shownIndex(current->id); index >= 0)
            return tile(index);
    }
    return QAccessibleWidget::focusChild();
}

QAccessibleInterface* TreemapAccessible::tile(qsizetype index) const {
    dropStaleTiles();
    const QUuid id = canvas()->tiles().shown(index).id;
    if (const auto known = m_tiles.constFind(id); known != m_tiles.cend())
        return QAccessible::accessibleInterface(*known);
    auto* item = new TreemapTileAccessible(canvas(), id);
    m_tiles.insert(id, QAccessible::registerAccessibleInterface(item));
    return item;
}

void TreemapAccessible::dropStaleTiles() const {
    if (m_generation == canvas()->tiles().generation())
        return;
    dropTiles();
    m_generation = canvas()->tiles().generation();
}

void TreemapAccessible::dropTiles() const {
    for (const QAccessible::Id id : std::as_const(m_tiles))
        QAccessible::deleteAccessibleInterface(id);
    m_tiles.clear();
}

QWidget* TreemapAccessible::shownNavigateUp() const {
    return canvas()->canNavigateUp() ? canvas()->navigateUpControl() : nullptr;
}

} // namespace orvane
