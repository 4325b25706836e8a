// What a hover costs the side panels on a tree of about 1,000,000 nodes: the sidebar and the detail
// panel are given the hovered node and repaint, as they do for every change of the treemap's hover.
// Printed: one bare walk over the whole tree (the cost a hover must not pay), the sidebar taking a new
// root (which counts the tree's files and folders once), the first hover of each top-level folder
// (which counts that folder once) and the median of later hovers, then the figures as JSON.
// Usage: panel-bench (runs offscreen unless QT_QPA_PLATFORM says otherwise)
#include "BenchApplication.h"
#include "TransferNode.h"
#include "model/FileNode.h"
#include "panels/DetailPanelView.h"
#include "panels/SidebarView.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace orvane;

namespace {

constexpr int TopFolders = 20;
constexpr int Subfolders = 50;
constexpr int FilesPerSubfolder = 1000;

TransferNode folder(const QByteArray& name, std::vector<TransferNode> children) {
    quint64 size = 0;
    for (const TransferNode& child : children)
        size += child.size;
    return TransferNode(name, true, size, std::move(children));
}

// 20 folders of 50 folders of 1,000 files: 1,001,021 nodes.
FileNodePtr makeTree() {
    std::vector<TransferNode> top;
    for (int t = 0; t < TopFolders; ++t) {
        std::vector<TransferNode> subs;
        for (int s = 0; s < Subfolders; ++s) {
            std::vector<TransferNode> files;
            files.reserve(FilesPerSubfolder);
            for (int f = 0; f < FilesPerSubfolder; ++f)
                files.emplace_back("f" + QByteArray::number(f), false, quint64(1 + (f * 7919) % 100000));
            subs.push_back(folder("s" + QByteArray::number(s), std::move(files)));
        }
        top.push_back(folder("t" + QByteArray::number(t), std::move(subs)));
    }
    TransferNode root = folder("root", std::move(top));
    FileNodePtr tree = std::move(root).toFileNode("/bench");
    tree->sortBySize();
    return tree;
}

template <typename Work> double millisecondsOf(Work work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char* argv[]) {
    bench::BenchApplication application(argc, argv);

    const FileNodePtr root = makeTree();
    SidebarView sidebar;
    DetailPanelView detail;
    for (QWidget* panel : {static_cast<QWidget*>(&sidebar), static_cast<QWidget*>(&detail)}) {
        panel->resize(230, 800);
        panel->show();
    }
    QApplication::processEvents();

    qint64 files = 0;
    const double walk = millisecondsOf([&] { files = root->fileCount(); });
    const double setRoot = millisecondsOf([&] {
        sidebar.setRoot(root);
        detail.setRoot(root);
        sidebar.viewport()->repaint();
    });

    const auto hover = [&](FileNode* node) {
        return millisecondsOf([&] {
            const FileNodePtr hovered = node->shared();
            sidebar.setHoveredNode(hovered);
            detail.setNode(hovered);
            QApplication::sendPostedEvents();
            sidebar.viewport()->repaint();
            detail.viewport()->repaint();
        });
    };
    std::vector<double> firstVisits;
    std::vector<double> laterVisits;
    for (int round = 0; round < 20; ++round) {
        for (FileNode* child : root->children())
            (round == 0 ? firstVisits : laterVisits).push_back(hover(child));
    }
    std::sort(laterVisits.begin(), laterVisits.end());
    std::sort(firstVisits.begin(), firstVisits.end());
    const double laterMedian = laterVisits[laterVisits.size() / 2];
    const double firstMedian = firstVisits[firstVisits.size() / 2];

    std::printf("tree: %lld files\n", static_cast<long long>(files));
    std::printf("whole-tree walk: %.2f ms\n", walk);
    std::printf("sidebar and detail panel take the root: %.2f ms\n", setRoot);
    std::printf("first hover of a top-level folder (counts its 50,051 nodes once), median: %.3f ms\n",
                firstMedian);
    std::printf("later hovers, median of %zu: %.3f ms\n", laterVisits.size(), laterMedian);
    std::printf("{\"whole_tree_walk_ms\": %.2f, \"set_root_ms\": %.2f, \"first_hover_ms\": %.3f, "
                "\"hover_median_ms\": %.3f}\n",
                walk, setRoot, firstMedian, laterMedian);
    return 0;
}
