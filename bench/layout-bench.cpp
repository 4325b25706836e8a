// Lays out, colours and indexes a generated tree of about 1,000,000 nodes in a 1600 x 1000 area and
// prints the medians as one JSON object on its last line. The tree has the shapes a scan produces
// (at most 50 files and one "N other files" node per folder): a folder of 20,000 subfolders, a chain
// 5,000 folders deep, and a balanced tree filling the rest. A bare walk over every node is timed too,
// as the floor for the whole-tree passes on this machine. Wall-clock medians go in the JSON keys the
// targets name; processor-time medians are printed too, since a busy machine inflates wall-clock time.
// Usage: layout-bench [nodes]
#include "FakeTrash.h"
#include "TransferNode.h"
#include "model/FileNode.h"
#include "model/FileTree.h"
#include "scan/ScanCoordinator.h"
#include "state/AppState.h"
#include "treemap/ColorAssigner.h"
#include "treemap/TreemapLayout.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace orvane;

namespace {

// Builds records until the budget of nodes is spent. File sizes follow a heavy tail, as on real
// disks: most files are small, a few are huge.
class TreeGenerator {
public:
    explicit TreeGenerator(qsizetype budget) : m_budget(budget) {}

    // `files` files (the ones past 50 folded into one consolidated node) and `subfolders` made by
    // `makeSubfolder`, as long as the budget lasts.
    template <typename MakeSubfolder>
    TransferNode folder(int files, int subfolders, MakeSubfolder makeSubfolder) {
        --m_budget;
        std::vector<TransferNode> children;
        quint64 otherFiles = 0;
        for (int i = 0; i < files && m_budget > 0; ++i) {
            if (i < 50) {
                --m_budget;
                children.emplace_back("file-" + QByteArray::number(m_names++), false, fileSize());
            } else {
                otherFiles += fileSize();
            }
        }
        if (otherFiles > 0 && m_budget > 0) {
            --m_budget;
            TransferNode consolidated(QByteArray::number(files - 50) + " other files", false, otherFiles);
            consolidated.isConsolidated = true;
            children.push_back(std::move(consolidated));
        }
        for (int i = 0; i < subfolders && m_budget > 0; ++i)
            children.push_back(makeSubfolder());
        quint64 size = 0;
        for (const TransferNode& child : children)
            size += child.size;
        std::sort(children.begin(), children.end(),
                  [](const TransferNode& a, const TransferNode& b) { return a.size > b.size; });
        return TransferNode("dir-" + QByteArray::number(m_names++), true, size, std::move(children));
    }

    TransferNode leaf(int files) {
        return folder(files, 0, [] { return TransferNode(); });
    }

    TransferNode wide(int subfolders, int filesEach) {
        return folder(0, subfolders, [&] { return leaf(filesEach); });
    }

    TransferNode deep(int levels, int filesEach) {
        TransferNode chain = leaf(filesEach);
        for (int level = 1; level < levels && m_budget > 0; ++level)
            chain = folder(filesEach, 1, [&] { return std::move(chain); });
        return chain;
    }

    TransferNode balanced(int levels, int subfolders, int files) {
        return folder(files, levels > 0 ? subfolders : 0,
                      [&] { return balanced(levels - 1, subfolders, files); });
    }

private:
    quint64 fileSize() {
        // Pareto with shape 1.2 from 4 KiB, capped at 64 GiB.
        const double u = 1.0 - m_random.generateDouble();
        return quint64(std::min(4096.0 / std::pow(u, 1 / 1.2), 68719476736.0));
    }

    QRandomGenerator m_random{20240611};
    qsizetype m_budget;
    qint64 m_names = 0;
};

struct Timing {
    double wallMs = 0;
    double cpuMs = 0; // this thread's processor time: what the work costs on a machine shared with others
};

double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Medians over `runs` runs.
template <typename Work> Timing measure(int runs, Work work) {
    std::vector<double> wall;
    std::vector<double> cpu;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = threadCpuMs();
        work();
        cpu.push_back(threadCpuMs() - cpuStart);
        wall.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    return {wall[wall.size() / 2], cpu[cpu.size() / 2]};
}

quint64 walkEveryNode(const FileNode* root) {
    quint64 sum = 0;
    std::vector<const FileNode*> pending{root};
    while (!pending.empty()) {
        const FileNode* node = pending.back();
        pending.pop_back();
        sum += node->size();
        const auto children = node->children();
        pending.insert(pending.end(), children.begin(), children.end());
    }
    return sum;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const qsizetype nodes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1'000'000;

    TreeGenerator generator(nodes);
    int branch = 0;
    TransferNode rootRecord = generator.folder(0, 3, [&]() -> TransferNode {
        switch (branch++) {
        case 0:
            return generator.wide(20000, 10);
        case 1:
            return generator.deep(5000, 10);
        default:
            return generator.balanced(12, 8, 60);
        }
    });
    FileNodePtr root = rootRecord.build("/bench");
    root->sortBySize();
    const qsizetype nodeCount = root->tree().nodeCount();

    const QRectF area(0, 0, 1600, 1000);
    qsizetype rects = 0;
    quint64 walked = 0;
    const Timing walk = measure(7, [&] { walked = walkEveryNode(root.get()); });
    const Timing layout = measure(31, [&] { rects = TreemapLayout::layout(*root, area).size(); });
    const Timing color = measure(7, [&] { ColorAssigner::assignHueRange(*root, 0, 360, 0); });
    test::FakeTrash trash;
    AppState state(trash);
    const Timing lookup = measure(7, [&] { state.rebuildNodeLookup(root); });
    if (walked < root->size() || state.nodeLookupSize() != nodeCount)
        return 1;

    std::printf("%lld nodes, %lld rectangles in %.0f x %.0f\n", static_cast<long long>(nodeCount),
                static_cast<long long>(rects), area.width(), area.height());
    std::printf("processor time (median): bare walk over every node %.3f ms, layout %.3f ms, colour %.3f ms, "
                "lookup %.3f ms\n",
                walk.cpuMs, layout.cpuMs, color.cpuMs, lookup.cpuMs);
    std::printf(
        "{\"nodes\": %lld, \"layoutMs\": %.3f, \"colorMs\": %.3f, \"lookupMs\": %.3f, \"rects\": %lld, "
        "\"walkMs\": %.3f, \"layoutCpuMs\": %.3f, \"colorCpuMs\": %.3f, \"lookupCpuMs\": %.3f}\n",
        static_cast<long long>(nodeCount), layout.wallMs, color.wallMs, lookup.wallMs,
        static_cast<long long>(rects), walk.wallMs, layout.cpuMs, color.cpuMs, lookup.cpuMs);
    return 0;
}
