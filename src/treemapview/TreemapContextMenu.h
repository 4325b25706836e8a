#pragma once

#include "model/FileNodePtr.h"

#include <QMenu>

namespace orvane {

// The treemap's context menu for one node: "Collect for Deletion", "Drill Down" for a folder, "Copy
// Path" and "Show in File Manager", each choice reported with that node. Empty for no node. A node of a
// tree read from an export cannot be collected or shown: those two items are off.
class TreemapContextMenu final : public QMenu {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TreemapContextMenu)

public:
    TreemapContextMenu(const FileNodePtr& node, QWidget* parent);

Q_SIGNALS:
    void onCollect(const orvane::FileNodePtr& node);
    void onDrillDown(const orvane::FileNodePtr& node);
    void onCopyPath(const orvane::FileNodePtr& node);
    void onReveal(const orvane::FileNodePtr& node);
};

} // namespace orvane
