// Measures what a mount that does not answer (orvane-hung-fs, mounted in a scratch folder) costs the
// window, against the same steps without it, in interleaved rounds, as medians in milliseconds:
//   paint      from showing the start screen to its first paint
//   listed     from showing it to the card of "/"
//   quit       the destruction of a coordinator 200 ms into a scan: stuck listing the mount, or of a
//              small folder
// Usage: hung-mount-bench [rounds]   (needs root or /dev/fuse; offscreen)
#include "BenchApplication.h"
#include "HungFileSystem.h"
#include "ScratchDir.h"
#include "app/ContentView.h"
#include "app/FileDialogFolderChooser.h"
#include "panels/DiskSelectorView.h"
#include "scan/ScanCoordinator.h"
#include "state/AppState.h"
#include "system/linux/LinuxSystemServices.h"

#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace orvane;
using orvane::test::HungFileSystem;

namespace {

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

class FirstPaint final : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !painted)
            painted = true;
        return false;
    }
    bool painted = false;
};

struct StartScreen {
    double paintMs = 0;
    double listedMs = 0;
};

StartScreen showStartScreen(LinuxSystemServices& platform) {
    AppState state(platform.services().trash);
    FileDialogFolderChooser chooser;
    ContentView content(state, platform.services(), chooser);
    content.resize(1200, 800);
    FirstPaint paint;
    content.installEventFilter(&paint);
    QElapsedTimer clock;
    clock.start();
    content.show();
    StartScreen result;
    while (!paint.painted)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    result.paintMs = double(clock.nsecsElapsed()) / 1e6;
    const auto* screen = qobject_cast<DiskSelectorView*>(content.screenWidget());
    const auto listsRoot = [&] {
        return std::any_of(screen->volumes().begin(), screen->volumes().end(),
                           [](const Volume& volume) { return volume.mountPoint == "/"; });
    };
    while (!listsRoot())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    result.listedMs = double(clock.nsecsElapsed()) / 1e6;
    return result;
}

// The coordinator of a scan of `path`, gone `delayMs` after the scan started.
double quitDuring(const QByteArray& path, int delayMs) {
    auto coordinator = std::make_unique<ScanCoordinator>();
    coordinator->scan(path);
    QTest::qWait(delayMs);
    QElapsedTimer clock;
    clock.start();
    coordinator.reset();
    return double(clock.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char* argv[]) {
    bench::BenchApplication application(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    test::ScratchDir scratch;
    if (!scratch.makeDir("mnt") || !scratch.makeDir("tree")) {
        std::fprintf(stderr, "hung-mount-bench: no scratch folder\n");
        return 1;
    }
    for (int i = 0; i < 2000; ++i)
        scratch.makeFile("tree/d" + QByteArray::number(i % 40) + "/f" + QByteArray::number(i), 1);
    LinuxSystemServices platform;
    std::vector<double> paint[2], listed[2], quit[2];
    for (int round = 0; round < rounds; ++round) {
        for (const bool hung : {false, true}) {
            const auto mounted = [&](HungFileSystem::Hang hang) {
                auto mount = hung ? std::make_unique<HungFileSystem>(scratch.filePath("mnt"), hang) : nullptr;
                if (mount && !mount->isMounted()) {
                    std::fprintf(stderr, "hung-mount-bench: cannot mount a FUSE file system (needs root)\n");
                    std::exit(1);
                }
                return mount;
            };
            {
                const auto mount = mounted(HungFileSystem::Hang::Everything);
                const StartScreen screen = showStartScreen(platform);
                paint[hung].push_back(screen.paintMs);
                listed[hung].push_back(screen.listedMs);
            }
            // The scan stuck listing the mount, or one of a small folder.
            const auto mount = mounted(HungFileSystem::Hang::Listing);
            quit[hung].push_back(quitDuring(scratch.filePath(hung ? "mnt" : "tree"), 200));
        }
    }
    std::printf("rounds: %d (medians in ms; without a hung mount / with one)\n", rounds);
    std::printf("{\"paint\": [%.1f, %.1f], \"listed\": [%.1f, %.1f], \"quit\": [%.1f, %.1f]}\n",
                median(paint[0]), median(paint[1]), median(listed[0]), median(listed[1]), median(quit[0]),
                median(quit[1]));
    return 0;
}
