// Scans a folder with the walker the application uses (the parallel one, with its default worker
// count), converts the tree as the scan coordinator does, and prints the figures as one JSON object on
// its last line. Problems met on the way go to stderr. Exits non-zero when the scan ends without a tree.
// Usage: scan-bench [--threads N | --sequential | --open] PATH
//   --threads N     the parallel walker with N workers
//   --sequential    the sequential reference walker
//   --open          PATH is an export file (ncdu's format) to read instead of a folder to walk
#include "exchange/ExportReader.h"
#include "model/FileNode.h"
#include "model/FileTree.h"
#include "scan/FileScanner.h"
#include "scan/ParallelFileScanner.h"
#include "scan/ScanContinuation.h"
#include "scan/ScanCoordinator.h"
#include "scan/ScanEvent.h"

#include <QCoreApplication>
#include <QLocale>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <optional>

using namespace orvane;

namespace {

// Keeps the completed event and reports errors as they come.
class BenchContinuation final : public ScanContinuation {
public:
    bool isCancelled() const override { return false; }
    // Called by one walker thread at a time.
    void send(ScanEvent&& event) override {
        if (auto* completed = std::get_if<ScanEvent::Completed>(&event.value))
            m_completed = std::move(*completed);
        else if (const auto* error = std::get_if<ScanEvent::Error>(&event.value))
            std::fprintf(stderr, "%s: %s\n", error->path.constData(), qPrintable(error->message));
    }
    void finish() override {}

    std::optional<ScanEvent::Completed>& completed() { return m_completed; }

private:
    std::optional<ScanEvent::Completed> m_completed;
};

// Processor time of the whole process, all threads, in seconds.
double processorSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    // 0 for the sequential walker, -1 for the reader of an export.
    int threads = ParallelFileScanner::defaultThreadCount();
    bool valid = argc == 2;
    if (argc == 3 && arguments[1] == QLatin1String("--sequential")) {
        threads = 0;
        valid = true;
    } else if (argc == 3 && arguments[1] == QLatin1String("--open")) {
        threads = -1;
        valid = true;
    } else if (argc == 4 && arguments[1] == QLatin1String("--threads")) {
        threads = arguments[2].toInt();
        valid = threads > 0;
    }
    if (!valid) {
        std::fprintf(stderr, "usage: scan-bench [--threads N | --sequential | --open] PATH\n");
        return 2;
    }
    const QByteArray path(argv[argc - 1]);
    BenchContinuation continuation;
    const double cpuStart = processorSeconds();
    if (threads < 0)
        ExportReader().read(path, QLocale::system(), continuation);
    else if (threads == 0)
        FileScanner().scan(path, QLocale::system(), continuation);
    else
        ParallelFileScanner(threads).scan(path, QLocale::system(), continuation);
    const double walkCpuSeconds = processorSeconds() - cpuStart;
    if (!continuation.completed()) {
        std::fprintf(stderr, "the scan ended without a tree\n");
        return 1;
    }
    ScanEvent::Completed& completed = *continuation.completed();
    rusage walked{};
    getrusage(RUSAGE_SELF, &walked);

    const auto start = std::chrono::steady_clock::now();
    const FileNodePtr root =
        ScanCoordinator::buildTree(std::move(completed.root), std::move(completed.notes));
    const double convertSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf(
        "{\"items\": %lld, \"nodes\": %lld, \"totalBytes\": %llu, \"seconds\": %.6f, \"walkSeconds\": %.6f, "
        "\"convertSeconds\": %.6f, \"peakRssBytes\": %lld, \"walkCpuSeconds\": %.6f, \"walker\": \"%s\", "
        "\"threads\": %d, \"walkPeakRssBytes\": %lld}\n",
        static_cast<long long>(completed.itemCount), static_cast<long long>(root->tree().nodeCount()),
        static_cast<unsigned long long>(root->size()), completed.duration + convertSeconds,
        completed.duration, convertSeconds, static_cast<long long>(usage.ru_maxrss) * 1024, walkCpuSeconds,
        threads < 0    ? "export"
        : threads == 0 ? "sequential"
                       : "parallel",
        std::max(threads, 1), static_cast<long long>(walked.ru_maxrss) * 1024);
    return 0;
}
