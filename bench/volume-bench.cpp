// Times volume detection as the start screen runs it, on the main thread each time it is shown.
// Prints one JSON object: the number of volumes found and the mean and worst time per detection.
#include "system/linux/LinuxVolumeDetector.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

int main() {
    constexpr int runs = 200;
    orvane::LinuxVolumeDetector detector;
    qsizetype volumes = 0;
    double totalMs = 0;
    double worstMs = 0;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        volumes = detector.detectVolumes().size();
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        totalMs += ms;
        worstMs = std::max(worstMs, ms);
    }
    std::printf("{\"volumes\": %lld, \"runs\": %d, \"meanMs\": %.3f, \"worstMs\": %.3f}\n",
                static_cast<long long>(volumes), runs, totalMs / runs, worstMs);
    return 0;
}
