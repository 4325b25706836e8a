// Scans a folder through AppState with the treemap screen up (a 1600 x 1000 treemap area, offscreen),
// wired as the application wires it, while a 10 ms timer ticks on the main thread. Prints one JSON
// object on its last line:
//   items                the items the scan counted (its last progress)
//   nodes                nodes of the finished tree
//   longestStallMs       the longest gap between two ticks, from the start of the scan to the end of
//                        the first treemap frame: how long the window stopped answering at worst
//   adoptToFirstFrameMs  from the built tree reaching the main thread to the end of the first frame
//                        that shows its tiles
//   framesBeforeTiles    the canvas's frames in that span that showed its background alone, while the
//                        tiles were drawn beside the main thread
//   adoptToFirstFrameCpuMs  the main thread's processor time in that span: its own work, which a
//                        loaded machine stretches in wall-clock time
//   buildingShownMs      how long "Building tree..." was the progress shown while the main thread ran
//   longestStallCpuMs    the main thread's processor time within the longest stall: far below the
//                        stall, the thread was waiting for a core (a loaded machine), not working
//   longestStallPhase    when it happened: "walk", "building" (the tree built beside the main thread)
//                        or "adopt" (from the tree's arrival to the first frame)
//   longestStallAfterFrameMs  the longest gap in the 300 ms after the first frame, while the canvas
//                        readies what its next frames need (the tiles' base for the other focus state)
// With STALL_BENCH_GAPS=MS set, every gap of at least MS milliseconds goes to standard error.
// Usage: stall-bench PATH
#include "BenchApplication.h"
#include "BenchSupport.h"
#include "FakeSystemServices.h"
#include "TreemapScreen.h"
#include "app/MainContentView.h"
#include "model/FileNode.h"
#include "model/FileTree.h"
#include "scan/ScanCoordinator.h"
#include "state/AppState.h"
#include "treemapview/TreemapCanvasView.h"

#include <QApplication>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <optional>

using namespace orvane;

namespace {

using Clock = std::chrono::steady_clock;

double msBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Takes over the canvas's paint events once a tree is adopted, to time the end of the first frame
// that shows its tiles.
class FirstFrame final : public QObject {
public:
    explicit FirstFrame(TreemapCanvasView& canvas) : m_canvas(canvas) { canvas.installEventFilter(this); }

    std::optional<Clock::time_point> adopted;
    std::optional<Clock::time_point> painted;
    double adoptedCpuMs = 0;
    double paintedCpuMs = 0;
    int framesBeforeTiles = 0;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &m_canvas || event->type() != QEvent::Paint || !adopted || painted)
            return false;
        static_cast<QObject&>(m_canvas).event(event);
        if (m_canvas.awaitsTiles()) {
            ++framesBeforeTiles;
            return true;
        }
        painted = Clock::now();
        paintedCpuMs = bench::Stopwatch::cpuNowMs();
        return true;
    }

private:
    TreemapCanvasView& m_canvas;
};

} // namespace

int main(int argc, char* argv[]) {
    bench::BenchApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: stall-bench PATH\n");
        return 2;
    }

    test::FakeSystemServices services;
    AppState state(services.trash);
    ScanCoordinator& coordinator = state.coordinator();
    MainContentView view(state, services.fileManager, services.clipboard);
    if (!bench::showTreemapScreen(view, QSize(1600, 1000)))
        return 1;
    // What showing the screen left to do (drawing ahead once it is painted) is done before the scan.
    QTest::qWait(200);
    FirstFrame frame(*view.canvas());
    QObject::connect(&coordinator, &ScanCoordinator::scanResultChanged, &frame, [&] {
        if (coordinator.scanResult()) {
            frame.adopted = Clock::now();
            frame.adoptedCpuMs = bench::Stopwatch::cpuNowMs();
        }
    });
    // After the time stamp: the adoption includes what the application does with the new tree.
    QObject::connect(&coordinator, &ScanCoordinator::scanResultChanged, &state, &AppState::onScanComplete);

    QEventLoop loop;
    const double reportedGap = qEnvironmentVariableIsSet("STALL_BENCH_GAPS")
                                   ? qEnvironmentVariable("STALL_BENCH_GAPS").toDouble()
                                   : std::numeric_limits<double>::infinity();
    struct Gap {
        double ms = 0;
        double cpuMs = 0;
        const char* phase = "walk";
    };
    Gap longest;
    double buildingShown = 0;
    Clock::time_point lastTick = Clock::now();
    double lastTickCpu = bench::Stopwatch::cpuNowMs();
    const auto phase = [&] {
        if (frame.adopted)
            return "adopt";
        const bool isBuilding =
            coordinator.scanProgress() && coordinator.scanProgress()->currentPath == "Building tree...";
        return isBuilding ? "building" : "walk";
    };
    // Ends the gap since the last tick at `now`, in the phase the gap ends in.
    const auto endGap = [&](Clock::time_point now) {
        const Gap gap{msBetween(lastTick, now), bench::Stopwatch::cpuNowMs() - lastTickCpu, phase()};
        if (gap.ms >= reportedGap)
            std::fprintf(stderr, "gap %.1f ms (cpu %.1f ms) in %s\n", gap.ms, gap.cpuMs, gap.phase);
        if (gap.ms > longest.ms)
            longest = gap;
        return gap.ms;
    };
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    ticks.setInterval(10);
    QObject::connect(&ticks, &QTimer::timeout, &loop, [&] {
        const Clock::time_point now = Clock::now();
        const double gap = endGap(now);
        if (coordinator.scanProgress() && coordinator.scanProgress()->currentPath == "Building tree..." &&
            !coordinator.scanResult())
            buildingShown += gap;
        lastTick = now;
        lastTickCpu = bench::Stopwatch::cpuNowMs();
        if (frame.painted || (!coordinator.isScanning() && !coordinator.scanResult()))
            loop.quit();
    });
    ticks.start();
    lastTick = Clock::now();
    lastTickCpu = bench::Stopwatch::cpuNowMs();
    state.scan(QByteArray(argv[1]));
    loop.exec();
    if (!frame.painted || !state.currentRoot()) {
        std::fprintf(stderr, "the scan ended without a treemap\n");
        return 1;
    }
    // The gap that holds the first frame ends with it.
    endGap(*frame.painted);

    double longestAfterFrame = 0;
    Clock::time_point lastSettleTick = *frame.painted;
    QTimer settleTicks;
    settleTicks.setTimerType(Qt::PreciseTimer);
    settleTicks.setInterval(10);
    QObject::connect(&settleTicks, &QTimer::timeout, &loop, [&] {
        const Clock::time_point now = Clock::now();
        longestAfterFrame = std::max(longestAfterFrame, msBetween(lastSettleTick, now));
        lastSettleTick = now;
        if (msBetween(*frame.painted, now) >= 300)
            loop.quit();
    });
    ticks.stop();
    settleTicks.start();
    loop.exec();
    std::printf("{\"items\": %lld, \"nodes\": %lld, \"longestStallMs\": %.1f, \"adoptToFirstFrameMs\": %.1f, "
                "\"buildingShownMs\": %.1f, \"longestStallCpuMs\": %.1f, \"longestStallPhase\": \"%s\", "
                "\"adoptToFirstFrameCpuMs\": %.1f, \"framesBeforeTiles\": %d, "
                "\"longestStallAfterFrameMs\": %.1f}\n",
                static_cast<long long>(coordinator.scanProgress()->scannedCount),
                static_cast<long long>(state.currentRoot()->tree().nodeCount()), longest.ms,
                msBetween(*frame.adopted, *frame.painted), buildingShown, longest.cpuMs, longest.phase,
                frame.paintedCpuMs - frame.adoptedCpuMs, frame.framesBeforeTiles, longestAfterFrame);
    return 0;
}
