/*
 * Builds the menu's actions once, in the constructor; choosing one emits the matching signal with
 * the node, and the menu itself acts on nothing.
 */
#include "TreemapContextMenu.h"

#include "model/FileNode.h"
#include "model/FileTree.h"
#include "style/Icons.h"
#include "style/Theme.h"

#include <functional>

namespace orvane {

TreemapContextMenu::TreemapContextMenu(const FileNodePtr& node, QWidget* parent) : QMenu(parent) {
    if (!node)
        return;
    const auto addItem = [&](const char* symbol, const QString& title,
                             void (TreemapContextMenu::*signal)(const FileNodePtr&)) {
        // The lambda keeps its own copy of the handle, since the choice comes after the
        // constructor has returned and its reference argument may be gone. std::invoke emits the
        // signal through the member pointer.
        return addAction(Icons::tintedIcon(QLatin1String(symbol), Theme::primary()), title, this,
                         [this, signal, node] { Q_EMIT std::invoke(signal, this, node); });
    };
    QAction* collect =
        addItem("trash", QStringLiteral("Collect for Deletion"), &TreemapContextMenu::onCollect);
    if (node->isDirectory())
        addItem("arrow.down.circle", QStringLiteral("Drill Down"), &TreemapContextMenu::onDrillDown);
    addSeparator();
    addItem("doc.on.doc", QStringLiteral("Copy Path"), &TreemapContextMenu::onCopyPath);
    QAction* reveal =
        addItem("folder", QStringLiteral("Show in File Manager"), &TreemapContextMenu::onReveal);
    // The files of a tree read from an export are on another machine.
    const bool isOnThisMachine = !node->tree().exportOrigin();
    // Both items stay visible but greyed out; Copy Path and Drill Down remain enabled for an
    // exported tree.
    collect->setEnabled(isOnThisMachine);
    reveal->setEnabled(isOnThisMachine);
}

} // namespace orvane
