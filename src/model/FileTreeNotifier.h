#pragma once

#include <QObject>

namespace orvane {

class FileNode;

// Announces changes to the observable fields of a tree's nodes: one QObject per tree, not per node.
class FileTreeNotifier final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FileTreeNotifier)

public:
    FileTreeNotifier();

Q_SIGNALS:
    // A field of `node` took a new value (colour, order of its children, its parent).
    void nodeChanged(const orvane::FileNode* node);
};

} // namespace orvane
