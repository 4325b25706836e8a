#pragma once

#include <QHash>
#include <QUuid>

namespace orvane {

class FileNode;
class FileTree;

// Remembers the file and folder counts below the folders a view has shown, by node id. A tree never
// changes after its scan, so each folder is walked once however often it is hovered or shown again;
// the memory is dropped when a node of another tree is asked for.
class SubtreeCountCache final {
public:
    struct Counts {
        qint64 files = 0;
        qint64 folders = 0;
    };

    Counts counts(const FileNode& node);

private:
    const FileTree* m_tree = nullptr; // compared, never dereferenced
    QHash<QUuid, Counts> m_counts;
};

} // namespace orvane
