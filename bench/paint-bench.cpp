// Paints the treemap of a generated tree of about 1,000,000 nodes in a 1600 x 1000 treemap area,
// offscreen, and prints the medians as one JSON object on its last line:
//   firstFrameMs   from a finished walker tree reaching the main thread to the first painted treemap:
//                  the coordinator's conversion, the colour bands, the node lookup, the new root, its
//                  layout and the first paint (the steps the application runs on `completed`);
//   fullRepaintMs  a repaint with every cached layer dropped;
//   hoverRepaintMs the pointer moving from one tile onto another and the repaint that follows;
//   rects          tiles in the layout.
// Usage: paint-bench [nodes]
#include "FakeSystemServices.h"
#include "TreemapScreen.h"
#include "app/MainContentView.h"
#include "model/FileNode.h"
#include "model/FileTree.h"
#include "model/TransferNode.h"
#include "scan/DirectoryContents.h"
#include "scan/ScanCoordinator.h"
#include "state/AppState.h"
#include "style/Icons.h"
#include "style/Theme.h"
#include "treemap/ColorAssigner.h"
#include "treemap/view/TreemapCanvasView.h"

#include <QApplication>
#include <QLocale>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <deque>
#include <vector>

using namespace orvane;

namespace {

// A home-folder-like tree: folders hold a few to 50 files and a varying number of subfolders, file
// sizes have a heavy tail. Folders are filled breadth first until `nodes` nodes exist; then their
// records are shaped as the walker hands them over. Always the same tree for the same count.
TransferNode generateTree(qsizetype nodes) {
    QRandomGenerator random(1600'1000);
    const auto fileSize = [&] {
        const double u = 1.0 - random.generateDouble();
        return quint64(std::min(4096.0 / std::pow(u, 1 / 1.6), 1.0e10));
    };
    TransferNode root("home", "/home", true, 0);
    qsizetype made = 1;
    std::deque<TransferNode*> pending{&root};
    // The first three levels branch widely, as a home folder does; deeper folders fan out less.
    for (qsizetype filled = 0; made < nodes && !pending.empty(); ++filled) {
        TransferNode& folder = *pending.front();
        pending.pop_front();
        const int files = int(random.bounded(51));
        const int subfolders = filled < 200 ? 8 + int(random.bounded(8)) : int(random.bounded(7));
        folder.children.reserve(std::size_t(files + subfolders));
        for (int i = 0; i < files && made < nodes; ++i, ++made) {
            const QByteArray name = "file-" + QByteArray::number(made) + ".dat";
            folder.children.emplace_back(name, QByteArray(), false, fileSize());
        }
        for (int i = 0; i < subfolders && made < nodes; ++i, ++made) {
            const QByteArray name = "folder-" + QByteArray::number(made);
            folder.children.emplace_back(name, QByteArray(), true, 0);
            pending.push_back(&folder.children.back());
        }
    }
    // Bottom-up, children before their parents, each folder's record is made again the way the walker
    // makes it: sizes summed, children largest first, the names of its files in one shared buffer.
    std::vector<TransferNode*> order{&root};
    for (std::size_t i = 0; i < order.size(); ++i)
        for (TransferNode& child : order[i]->children)
            if (child.isDirectory)
                order.push_back(&child);
    constexpr double Modified = 1.7e9;
    for (auto folder = order.rbegin(); folder != order.rend(); ++folder) {
        DirectoryContents contents;
        for (TransferNode& child : (*folder)->children) {
            if (child.isDirectory)
                contents.addDirectory(std::move(child));
            else
                contents.addFile(child.name, child.size, child.size, Modified);
        }
        **folder = std::move(contents).finish((*folder)->name, false, Modified, QLocale::c());
    }
    root.path = "/home";
    return root;
}

// Wall-clock and this thread's processor time: on a machine shared with other work the wall clock
// also counts the time the scheduler gave to others.
struct Stopwatch {
    using Clock = std::chrono::steady_clock;

    static double cpuNowMs() {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
    }

    Clock::time_point wallStart = Clock::now();
    double cpuStart = cpuNowMs();

    double wallMs() const {
        return std::chrono::duration<double, std::milli>(Clock::now() - wallStart).count();
    }
    double cpuMs() const { return cpuNowMs() - cpuStart; }
};

struct Samples {
    std::vector<double> wall;
    std::vector<double> cpu;

    void add(const Stopwatch& watch) {
        cpu.push_back(watch.cpuMs());
        wall.push_back(watch.wallMs());
    }
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void moveTo(QWidget& widget, const QPointF& point) {
    QMouseEvent event(QEvent::MouseMove, point, widget.mapToGlobal(point), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    Theme::applyDarkAppearance(application);
    Icons::installTheme();
    const qsizetype nodes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1'000'000;

    test::FakeSystemServices services;
    AppState state(services.trash);
    MainContentView view(state, services.fileManager, services.clipboard);
    if (!bench::showTreemapScreen(view, QSize(1600, 1000)))
        return 1;
    TreemapCanvasView& canvas = *view.canvas();

    // The steps of the first frame, in processor time: conversion, colour, lookup, layout, paint.
    Samples firstFrames;
    std::array<std::vector<double>, 5> steps;
    FileNodePtr root;
    for (int run = 0; run < 5; ++run) {
        state.goHome();
        root.reset();
        TransferNode record = generateTree(nodes);
        const Stopwatch watch;
        double stepStart = 0;
        const auto endStep = [&](std::size_t step) {
            steps[step].push_back(watch.cpuMs() - stepStart);
            stepStart = watch.cpuMs();
        };
        root = ScanCoordinator::buildTree(std::move(record));
        endStep(0);
        ColorAssigner::assignHueRange(*root, 0.0, 360.0, 0);
        endStep(1);
        state.rebuildNodeLookup(root);
        endStep(2);
        state.drillDown(root); // makes the root the only entry of the navigation, as a new result does
        endStep(3);
        canvas.repaint();
        endStep(4);
        firstFrames.add(watch);
    }
    const qsizetype rects = canvas.blocks().size();
    if (root->tree().nodeCount() != nodes || rects == 0)
        return 1;

    Samples fullRepaints;
    for (int run = 0; run < 15; ++run) {
        canvas.setBlocks(canvas.blocks()); // drops every cached layer
        const Stopwatch watch;
        canvas.repaint();
        fullRepaints.add(watch);
    }

    // The pointer crosses the treemap on a grid; every step from one tile onto another counts. The
    // repaint is the one the application gets: the regions the hover change marked, painted at once.
    Samples hoverRepaints;
    std::optional<QUuid> hovered;
    for (double y = 13; y < 1000; y += 41) {
        for (double x = 7; x < 1600; x += 37) {
            const Stopwatch watch;
            moveTo(canvas, {x, y});
            QCoreApplication::sendPostedEvents(canvas.window(), QEvent::UpdateRequest);
            const std::optional<QUuid> now =
                canvas.hoveredBlock() ? std::optional<QUuid>(canvas.hoveredBlock()->id) : std::nullopt;
            if (now && hovered && now != hovered)
                hoverRepaints.add(watch);
            hovered = now;
        }
    }

    std::printf("%lld nodes, %lld rectangles in 1600 x 1000 at pixel ratio %.1f; %zu hover changes\n",
                static_cast<long long>(root->tree().nodeCount()), static_cast<long long>(rects),
                canvas.devicePixelRatioF(), hoverRepaints.wall.size());
    std::printf(
        "first frame, processor time (median ms): conversion %.1f, colour %.1f, lookup %.1f, layout %.1f, "
        "paint %.1f\n",
        median(steps[0]), median(steps[1]), median(steps[2]), median(steps[3]), median(steps[4]));
    std::printf(
        "{\"firstFrameMs\": %.2f, \"fullRepaintMs\": %.2f, \"hoverRepaintMs\": %.2f, \"rects\": %lld, "
        "\"firstFrameCpuMs\": %.2f, \"fullRepaintCpuMs\": %.2f, \"hoverRepaintCpuMs\": %.2f}\n",
        median(firstFrames.wall), median(fullRepaints.wall), median(hoverRepaints.wall),
        static_cast<long long>(rects), median(firstFrames.cpu), median(fullRepaints.cpu),
        median(hoverRepaints.cpu));
    return 0;
}
