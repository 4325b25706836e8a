// Measures what the start screen costs while it sits there animating: the process's CPU time over
// wall time (percent of one core) and the background's frames per second, for a window of 1200 x 800.
// Usage: start-screen-bench [seconds]   (offscreen unless QT_QPA_PLATFORM says otherwise)
#include "BenchApplication.h"
#include "app/ContentView.h"
#include "app/FileDialogFolderChooser.h"
#include "app/TesselBackgroundView.h"
#include "panels/DiskSelectorView.h"
#include "state/AppState.h"
#include "system/linux/LinuxSystemServices.h"

#include <QApplication>
#include <QTest>

#include <time.h>

#include <chrono>
#include <cstdio>

using namespace orvane;

namespace {

double processCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

class PaintCounter final : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
    long paints = 0;
};

} // namespace

int main(int argc, char* argv[]) {
    bench::BenchApplication application(argc, argv);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;

    LinuxSystemServices platform;
    AppState state(platform.services().trash);
    FileDialogFolderChooser chooser;
    // The start screen as the window shows it, with its tile background.
    ContentView content(state, platform.services(), chooser);
    content.resize(1200, 800);
    content.show();
    if (!QTest::qWaitForWindowExposed(&content)) {
        std::fprintf(stderr, "start-screen-bench: the window was never exposed\n");
        return 1;
    }
    auto* screen = qobject_cast<DiskSelectorView*>(content.screenWidget());
    auto* background = screen->findChild<TesselBackgroundView*>();
    PaintCounter counter;
    background->installEventFilter(&counter);
    QTest::qWait(500); // settle: first layout, icon loading, glyph caches

    const long paintsBefore = counter.paints;
    const double cpuBefore = processCpuSeconds();
    const auto wallBefore = std::chrono::steady_clock::now();
    QTest::qWait(int(seconds * 1000));
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    const double cpu = processCpuSeconds() - cpuBefore;
    const long frames = counter.paints - paintsBefore;

    std::printf("volumes: %lld, tiles: %lld, window: 1200 x 800, seconds: %.2f\n",
                qlonglong(screen->volumes().size()), qlonglong(background->blocks().size()), wall);
    std::printf("{\"cpuPercent\": %.1f, \"framesPerSecond\": %.1f}\n", 100.0 * cpu / wall,
                double(frames) / wall);
    return 0;
}
