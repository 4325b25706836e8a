#pragma once

#include "model/FileNodePtr.h"

#include <QtGlobal>

#include <chrono>
#include <ctime>
#include <vector>

// What the benchmarks that draw the treemap share: a generated tree and a stopwatch.
namespace orvane::bench {

// A home-folder-like tree of `nodes` nodes: folders hold a few to 50 files and a varying number of
// subfolders, file sizes have a heavy tail; written as the walker writes a tree, still to be completed
// (ScanCoordinator::buildTree). Always the same tree for the same count; its root is at GeneratedRoot.
inline constexpr char GeneratedRoot[] = "/home";
FileNodePtr generateTree(qsizetype nodes);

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

double median(std::vector<double> values);

} // namespace orvane::bench
