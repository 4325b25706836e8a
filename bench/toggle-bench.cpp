// Switches the side panels off and on with the toolbar's quarter-second animation over the treemap of
// a generated tree of about 1,000,000 nodes in a 1600 x 1000 treemap area, offscreen, and prints the
// figures, then one JSON object on its last line:
//   frameIntervalMs       median time from one painted frame to the next while a panel moves (the
//                         first counted from the toggle itself, which lays the tree out for the new size);
//   worstFrameIntervalMs  the longest of these;
//   idleIntervalMs        median interval of the same animation with nothing to paint: the pace the
//                         animation timer keeps on this machine, the baseline of intervalRatio;
//   frameWorkMs           median time the window takes to paint one of these frames; worstFrameWorkMs
//                         the longest;
//   settleFrameMs         median time of the frame where the panel comes to rest and the tiles of the
//                         new layout are drawn;
//   toggleMs              median time of the toggle itself (the one layout for the new size);
//   relayoutFrameMs       what a frame would cost if the tiles were laid out and drawn for every frame's
//                         size (a layout and a full paint at a size on the way), for comparison.
// Usage: toggle-bench [nodes] [rounds]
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
#include "treemap/TreemapLayout.h"
#include "treemapview/TreemapCanvasView.h"

#include <QApplication>
#include <QTest>
#include <QVariantAnimation>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace orvane;
using namespace orvane::bench;

namespace {

double nowMs() {
    return std::chrono::duration<double, std::milli>(Stopwatch::Clock::now().time_since_epoch()).count();
}

// Times every frame the window paints while recording: when it starts and how long it takes.
class FrameClock final : public bench::BenchApplication {
public:
    using BenchApplication::BenchApplication;

    QWidget* window = nullptr;
    std::function<bool()> moving; // whether a frame starting now shows a panel on its way
    bool recording = false;
    std::vector<double> starts;
    std::vector<double> work;
    std::vector<bool> wasMoving;

    bool notify(QObject* receiver, QEvent* event) override {
        if (!recording || event->type() != QEvent::UpdateRequest ||
            (receiver != window && receiver != window->windowHandle()))
            return QApplication::notify(receiver, event);
        starts.push_back(nowMs());
        wasMoving.push_back(moving());
        const Stopwatch watch;
        const bool handled = QApplication::notify(receiver, event);
        work.push_back(watch.wallMs());
        return handled;
    }
};

int fail(const char* why) {
    std::fprintf(stderr, "toggle-bench: %s\n", why);
    return 1;
}

// Runs the event loop until `done` holds, then a little longer for the last frame.
template <typename Done> bool waitUntil(Done done) {
    const Stopwatch watch;
    while (!done()) {
        QTest::qWait(1);
        if (watch.wallMs() > 5000)
            return false;
    }
    QTest::qWait(50);
    return true;
}

// Intervals between the frames the panel's animation fires, with nothing else to do.
std::vector<double> idleIntervals() {
    QVariantAnimation animation;
    animation.setDuration(MainContentView::PanelAnimationMs);
    animation.setEasingCurve(QEasingCurve::InOutQuad);
    animation.setStartValue(0.0);
    animation.setEndValue(1.0);
    std::vector<double> ticks{nowMs()};
    QObject::connect(&animation, &QVariantAnimation::valueChanged, &animation,
                     [&] { ticks.push_back(nowMs()); });
    animation.start();
    waitUntil([&] { return animation.state() == QAbstractAnimation::Stopped; });
    std::vector<double> intervals;
    for (std::size_t i = 1; i < ticks.size(); ++i)
        intervals.push_back(ticks[i] - ticks[i - 1]);
    return intervals;
}

} // namespace

int main(int argc, char* argv[]) {
    FrameClock application(argc, argv);
    const qsizetype nodes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1'000'000;
    const int rounds = argc > 2 ? QByteArray(argv[2]).toInt() : 3;

    test::FakeSystemServices services;
    AppState state(services.trash);
    MainContentView view(state, services.fileManager, services.clipboard);
    if (!showTreemapScreen(view, QSize(1600, 1000)))
        return fail("the treemap did not come out 1600 x 1000");
    application.window = &view;
    application.moving = [&view] { return QSizeF(view.canvas()->size()) != view.treemapSize(); };

    const FileNodePtr root = ScanCoordinator::buildTree(generateTree(nodes));
    ColorAssigner::assignHueRange(*root, 0.0, 360.0, 0);
    state.rebuildNodeLookup(root);
    state.drillDown(root);
    QTest::qWait(200);
    TreemapCanvasView& canvas = *view.canvas();
    if (canvas.blocks().isEmpty())
        return fail("no tiles");

    std::vector<double> intervals;
    std::vector<double> work;
    std::vector<double> settles;
    std::vector<double> toggles;
    int frames = 0;
    for (int round = 0; round < rounds; ++round) {
        for (const bool sidebar : {true, false}) {
            for (const bool show : {false, true}) {
                QWidget* place = sidebar ? view.sidebarPlace() : view.detailPlace();
                application.starts.clear();
                application.work.clear();
                application.wasMoving.clear();
                application.recording = true;
                const double start = nowMs();
                sidebar ? state.setShowSidebar(show) : state.setShowDetailPanel(show);
                toggles.push_back(nowMs() - start);
                if (!waitUntil([&] { return !application.moving() && place->isVisible() == show; }))
                    return fail("the panel did not come to rest");
                application.recording = false;
                // The frames while the panel moves, then the first at rest, which draws the new tiles.
                double previous = start;
                std::size_t frame = 0;
                for (; frame < application.starts.size() && application.wasMoving[frame]; ++frame) {
                    intervals.push_back(application.starts[frame] - previous);
                    previous = application.starts[frame];
                    work.push_back(application.work[frame]);
                }
                if (frame == 0 || frame == application.starts.size())
                    return fail("no frame while the panel moved, or none at rest");
                settles.push_back(application.work[frame]);
                frames += int(application.starts.size());
            }
        }
    }
    if (canvas.size() != QSize(1600, 1000))
        return fail("the treemap did not come back to 1600 x 1000");

    std::vector<double> idle;
    for (int round = 0; round < rounds; ++round) {
        const std::vector<double> some = idleIntervals();
        idle.insert(idle.end(), some.begin(), some.end());
    }

    // The alternative: every frame laid out and painted afresh at its own size.
    TreemapCanvasView alone;
    alone.setNodeResolver([&state](const QUuid& id) { return state.nodeById(id); });
    alone.resize(1600 + (MainContentView::PanelWidth + 1) / 2, 1000);
    alone.show();
    if (!QTest::qWaitForWindowExposed(&alone))
        return fail("the lone canvas was not shown");
    std::vector<double> relayouts;
    for (int run = 0; run < 5; ++run) {
        const Stopwatch watch;
        alone.setBlocks(TreemapLayout::layout(*root, QRectF(QPointF(0, 0), QSizeF(alone.size()))));
        alone.repaint();
        relayouts.push_back(watch.wallMs());
    }

    const double worstInterval = *std::max_element(intervals.begin(), intervals.end());
    const double worstWork = *std::max_element(work.begin(), work.end());
    std::printf("%lld nodes, %lld tiles in 1600 x 1000; %d toggles, %d frames\n",
                static_cast<long long>(root->tree().nodeCount()),
                static_cast<long long>(canvas.blocks().size()), 4 * rounds, frames);
    std::printf("while a panel moves: frame interval median %.1f ms, worst %.1f ms (the animation alone: "
                "%.1f ms, ratio %.2f); frame work median %.1f ms, worst %.1f ms\n",
                median(intervals), worstInterval, median(idle), median(intervals) / median(idle),
                median(work), worstWork);
    std::printf("the last frame, new tiles drawn: %.1f ms; the toggle: %.1f ms; laying out and drawing every "
                "frame afresh would cost %.1f ms a frame\n",
                median(settles), median(toggles), median(relayouts));
    std::printf("{\"frameIntervalMs\": %.2f, \"worstFrameIntervalMs\": %.2f, \"idleIntervalMs\": %.2f, "
                "\"intervalRatio\": %.2f, \"frameWorkMs\": %.2f, \"worstFrameWorkMs\": %.2f, "
                "\"settleFrameMs\": %.2f, \"toggleMs\": %.2f, \"relayoutFrameMs\": %.2f, \"frames\": %d}\n",
                median(intervals), worstInterval, median(idle), median(intervals) / median(idle),
                median(work), worstWork, median(settles), median(toggles), median(relayouts), frames);
    return 0;
}
