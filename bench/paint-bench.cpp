// Paints the treemap of a generated tree of about 1,000,000 nodes in a 1600 x 1000 treemap area,
// offscreen, and prints the medians as one JSON object on its last line:
//   firstFrameMs   from a finished walker tree reaching the main thread to the first painted treemap:
//                  the coordinator's completing of the tree, the colour bands, the node lookup, the new root,
//                  its layout and the first paint (the steps the application runs on `completed`);
//   fullRepaintMs  a repaint with every cached layer dropped;
//   hoverRepaintMs the pointer moving from one tile onto another and the repaint that follows;
//   rects          tiles in the layout.
// Usage: paint-bench [nodes]
#include "BenchApplication.h"
#include "BenchSupport.h"
#include "FakeSystemServices.h"
#include "TreemapScreen.h"
#include "app/MainContentView.h"
#include "model/FileNode.h"
#include "model/FileTree.h"
#include "scan/ScanCoordinator.h"
#include "state/AppState.h"
#include "treemap/ColorAssigner.h"
#include "treemapview/TreemapCanvasView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

using namespace orvane;
using namespace orvane::bench;

namespace {

void moveTo(QWidget& widget, const QPointF& point) {
    QMouseEvent event(QEvent::MouseMove, point, widget.mapToGlobal(point), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

} // namespace

int main(int argc, char* argv[]) {
    bench::BenchApplication application(argc, argv);
    const qsizetype nodes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1'000'000;

    test::FakeSystemServices services;
    AppState state(services.trash);
    MainContentView view(state, services.fileManager, services.clipboard);
    if (!bench::showTreemapScreen(view, QSize(1600, 1000)))
        return 1;
    TreemapCanvasView& canvas = *view.canvas();

    // The steps of the first frame, in processor time: completing, colour, lookup, layout, paint.
    Samples firstFrames;
    std::array<std::vector<double>, 5> steps;
    FileNodePtr root;
    for (int run = 0; run < 5; ++run) {
        state.goHome();
        root.reset();
        FileNodePtr written = generateTree(nodes);
        const Stopwatch watch;
        double stepStart = 0;
        const auto endStep = [&](std::size_t step) {
            steps[step].push_back(watch.cpuMs() - stepStart);
            stepStart = watch.cpuMs();
        };
        root = ScanCoordinator::buildTree(std::move(written));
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
        "first frame, processor time (median ms): completing %.1f, colour %.1f, lookup %.1f, layout %.1f, "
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
