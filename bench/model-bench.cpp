// Measures what a converted tree costs: node size, bytes per node with names, the walker's record,
// the time of the conversion steps and of finding every node by its identifier, on a synthetic tree.
// Usage: model-bench [nodes]
#include "TransferNode.h"
#include "model/FileNode.h"
#include "model/FileTree.h"
#include "state/NodeLookup.h"

#include <QCoreApplication>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>

using namespace orvane;

namespace {

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The kernel keeps a high-water mark for the whole process, in KiB on Linux. It never falls when
// memory is freed, so a later reading shows only growth beyond the earlier peak.
long peakRssKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Folders of 20 files, 10 subfolders each level, until `nodes` nodes exist; names of ~12 bytes.
TransferNode syntheticTree(qsizetype nodes) {
    TransferNode root("bench", true, 0);
    qsizetype made = 1;
    std::vector<TransferNode*> frontier{&root};
    // Each pass fills one whole level: 1 node, then 31, then 331. Every folder gets ten subfolders
    // while the budget lasts, so the frontier cannot run empty before `nodes` is reached.
    while (made < nodes) {
        std::vector<TransferNode*> next;
        for (TransferNode* folder : frontier) {
            // Room for all 20 files and 10 subfolders, so the vector is allocated once.
            folder->children.reserve(30);
            for (int f = 0; f < 20 && made < nodes; ++f, ++made) {
                const QByteArray name = "file-" + QByteArray::number(made) + ".dat";
                folder->children.emplace_back(name, false, quint64(made % 4096));
            }
            for (int d = 0; d < 10 && made < nodes; ++d, ++made) {
                const QByteArray name = "dir-" + QByteArray::number(made);
                folder->children.emplace_back(name, true, 0);
            }
        }
        // Collected only after the level is filled, when these child vectors no longer grow and
        // pointers into them stay valid.
        for (TransferNode* folder : frontier)
            for (TransferNode& child : folder->children)
                if (child.isDirectory)
                    next.push_back(&child);
        frontier = std::move(next);
    }
    return root;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const qsizetype nodes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1'000'000;

    TransferNode transfer = syntheticTree(nodes);
    // Read once the records exist, so their memory is already part of the first figure.
    const long rssBefore = peakRssKiB();

    auto start = std::chrono::steady_clock::now();
    // Consumes the records; `transfer` is not to be read after this.
    FileNodePtr root = std::move(transfer).toFileNode();
    const double convert = secondsSince(start);
    start = std::chrono::steady_clock::now();
    root->sortBySize();
    const double sort = secondsSince(start);
    const NodeLookup lookup(root.get());
    qsizetype found = 0;
    start = std::chrono::steady_clock::now();
    qsizetype nameBytes = 0;
    qsizetype folders = 0; // each keeps its inode beside its name
    // Identifiers are gathered before the lookups are timed, which keeps the cost of walking the
    // tree out of that figure.
    std::vector<QUuid> ids;
    // An explicit stack instead of recursion, so the depth of the tree does not matter to the call
    // stack.
    std::vector<const FileNode*> pending{root.get()};
    while (!pending.empty()) {
        const FileNode* node = pending.back();
        pending.pop_back();
        ids.push_back(node->id());
        nameBytes += node->nameView().size();
        folders += node->isDirectory() ? 1 : 0;
        for (const FileNode* child : node->children())
            pending.push_back(child);
    }
    start = std::chrono::steady_clock::now();
    // Counting the hits uses every result, and the printed count shows whether each identifier was
    // found.
    for (const QUuid& id : ids)
        found += lookup.find(id) ? 1 : 0;
    const double findAll = secondsSince(start);
    // Calculated from sizes, not measured: the node, a 4-byte child slot, and the average share of
    // names and 8-byte inodes. With 12-byte names and one folder in three nodes, that is 4 + 12 +
    // 8/3, about 18.7 bytes beyond sizeof(FileNode).
    const double perNode = double(sizeof(FileNode) + sizeof(quint32)) +
                           double(nameBytes + folders * qsizetype(sizeof(quint64))) / double(nodes);

    std::printf("sizeof(FileNode) = %zu bytes; with its child slot, name and a folder's inode: %.1f bytes "
                "per node\n",
                sizeof(FileNode), perNode);
    std::printf("sizeof(TransferNode) = %zu bytes, before its name\n", sizeof(TransferNode));
    std::printf("node lookup: %lld of %lld nodes found by identifier in %.3f s\n",
                static_cast<long long>(found), static_cast<long long>(nodes), findAll);
    std::printf("%lld nodes: toFileNode %.3f s, sortBySize %.3f s\n", static_cast<long long>(nodes), convert,
                sort);
    std::printf("peak RSS before conversion %ld KiB, after %ld KiB\n", rssBefore, peakRssKiB());
    return 0;
}
