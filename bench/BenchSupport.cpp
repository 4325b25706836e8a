/*
 * Builds a reproducible folder tree for the benchmarks in two passes and takes the median of their
 * timings. The first pass fills plain records breadth-first until the node count is reached; the
 * second goes through the folders in reverse and turns each into tree nodes through
 * DirectoryContents and TreeWriter. Both passes address records by pointer, so a record must not
 * move once it is made.
 */
#include "BenchSupport.h"

#include "TransferNode.h"
#include "model/FileTree.h"
#include "model/TreeWriter.h"
#include "scan/DirectoryContents.h"

#include <QLocale>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <deque>
#include <unordered_map>

namespace orvane::bench {

FileNodePtr generateTree(qsizetype nodes) {
    QRandomGenerator random(1600'1000);
    const auto fileSize = [&] {
        // Turns [0, 1) into (0, 1], so the division never meets zero: u = 1 gives the minimum of
        // 4096, u = 0.5 about 6,317.
        const double u = 1.0 - random.generateDouble();
        return quint64(std::min(4096.0 / std::pow(u, 1 / 1.6), 1.0e10));
    };
    TransferNode root("home", true, 0);
    qsizetype made = 1;
    std::deque<TransferNode*> pending{&root};
    // The first three levels branch widely, as a home folder does; deeper folders fan out less.
    for (qsizetype filled = 0; made < nodes && !pending.empty(); ++filled) {
        TransferNode& folder = *pending.front();
        pending.pop_front();
        const int files = int(random.bounded(51));
        const int subfolders = filled < 200 ? 8 + int(random.bounded(8)) : int(random.bounded(7));
        // Reserved for the largest possible count, because `pending` keeps pointers to these
        // elements and a reallocation would leave them dangling.
        folder.children.reserve(std::size_t(files + subfolders));
        for (int i = 0; i < files && made < nodes; ++i, ++made) {
            const QByteArray name = "file-" + QByteArray::number(made) + ".dat";
            folder.children.emplace_back(name, false, fileSize());
        }
        for (int i = 0; i < subfolders && made < nodes; ++i, ++made) {
            const QByteArray name = "folder-" + QByteArray::number(made);
            folder.children.emplace_back(name, true, 0);
            pending.push_back(&folder.children.back());
        }
    }
    // Bottom-up, children before their parents, each folder is written the way the walker writes it:
    // sizes summed, children largest first.
    std::vector<TransferNode*> order{&root};
    // Goes by index since push_back may reallocate `order` during the loop.
    for (std::size_t i = 0; i < order.size(); ++i)
        for (TransferNode& child : order[i]->children)
            if (child.isDirectory)
                order.push_back(&child);
    const std::shared_ptr<FileTree> tree = FileTree::create(GeneratedRoot);
    TreeWriter writer(*tree);
    // Finished folders waiting for their parent, keyed by record. Reverse breadth-first order
    // guarantees that extract() finds each child folder.
    std::unordered_map<const TransferNode*, FileNode*> written;
    constexpr double Modified = 1.7e9;
    FileNode* rootNode = nullptr;
    for (auto folder = order.rbegin(); folder != order.rend(); ++folder) {
        DirectoryContents contents;
        for (const TransferNode& child : (*folder)->children) {
            if (child.isDirectory)
                contents.addDirectory(written.extract(&child).mapped());
            else
                contents.addFile(child.name, child.size, child.size, Modified);
        }
        rootNode = written[*folder] =
            std::move(contents).finish(writer, (*folder)->name, false, Modified, QLocale::c());
    }
    return FileNodePtr(tree, rootNode);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    // An even count yields the upper middle value: {1, 2, 3, 4} gives 3.
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace orvane::bench
