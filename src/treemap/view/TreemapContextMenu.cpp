/*
 * Fills a menu with the actions for one node; each entry only emits one of the menu's own signals
 * with that node, and what then happens is up to whoever is connected.
 */
#include "TreemapContextMenu.h"

#include "model/FileNode.h"
#include "style/Icons.h"
#include "style/Theme.h"

#include <functional>

namespace orvane {

TreemapContextMenu::TreemapContextMenu(const FileNodePtr& node, QWidget* parent) : QMenu(parent) {
    if (!node)
        return;
    const auto addItem = [&](const char* symbol, const QString& title,
                             void (TreemapContextMenu::*signal)(const FileNodePtr&)) {
        // The lambda keeps its own copy of the node handle, since `node` is a reference to the
        // caller's.
        addAction(Icons::tintedIcon(QLatin1String(symbol), Theme::primary()), title, this,
                  [this, signal, node] { Q_EMIT std::invoke(signal, this, node); });
    };
    addItem("trash", QStringLiteral("Collect for Deletion"), &TreemapContextMenu::onCollect);
    if (node->isDirectory())
        addItem("arrow.down.circle", QStringLiteral("Drill Down"), &TreemapContextMenu::onDrillDown);
    addSeparator();
    addItem("doc.on.doc", QStringLiteral("Copy Path"), &TreemapContextMenu::onCopyPath);
    addItem("folder", QStringLiteral("Show in File Manager"), &TreemapContextMenu::onReveal);
}

} // namespace orvane
