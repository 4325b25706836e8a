// Scans a folder with the walker the application uses (the parallel one, with its default worker
// count), converts the tree as the scan coordinator does, and prints the figures as one JSON object on
// its last line. Problems met on the way go to stderr. Exits non-zero when the scan ends without a tree.
// Usage: scan-bench [--threads N | --sequential | --helper HELPER | --open] PATH
//   --threads N      the parallel walker with N workers
//   --sequential     the sequential reference walker
//   --helper HELPER  the scan helper at HELPER (run directly, without pkexec), its stream read back as
//                    the window reads it; its own peak memory is helperPeakRssBytes
//   --open           PATH is an export file (ncdu's format) to read instead of a folder to walk
#include "exchange/ExportReader.h"
#include "model/FileNode.h"
#include "model/FileTree.h"
#include "scan/FileScanner.h"
#include "scan/ParallelFileScanner.h"
#include "scan/ScanContinuation.h"
#include "scan/ScanCoordinator.h"
#include "scan/ScanEvent.h"
#include "scan/ScanStreamReader.h"

#include <QCoreApplication>
#include <QLocale>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Runs the helper on `path` and reads its stream into `continuation`, as the window does.
void scanThroughHelper(const QByteArray& helper, const QByteArray& path, ScanContinuation& continuation) {
    int output[2];
    if (pipe2(output, O_CLOEXEC) != 0)
        return;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(output[1], STDOUT_FILENO);
        execl(helper.constData(), helper.constData(), path.constData(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(output[1]);
    ScanStreamReader reader(QLocale::system(),
                            [&](ScanEvent&& event) { continuation.send(std::move(event)); });
    char buffer[64 * 1024];
    bool readable = true;
    for (ssize_t count; readable && (count = read(output[0], buffer, sizeof buffer)) > 0;)
        readable = reader.feed(QByteArrayView(buffer, count));
    if (!readable || !reader.end())
        std::fprintf(stderr, "%s\n", qPrintable(reader.failure()));
    close(output[0]);
    waitpid(pid, nullptr, 0);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    // 0 for the sequential walker, -1 for the reader of an export.
    int threads = ParallelFileScanner::defaultThreadCount();
    bool valid = argc == 2;
    QByteArray helper;
    if (argc == 3 && arguments[1] == QLatin1String("--sequential")) {
        threads = 0;
        valid = true;
    } else if (argc == 3 && arguments[1] == QLatin1String("--open")) {
        threads = -1;
        valid = true;
    } else if (argc == 4 && arguments[1] == QLatin1String("--threads")) {
        threads = arguments[2].toInt();
        valid = threads > 0;
    } else if (argc == 4 && arguments[1] == QLatin1String("--helper")) {
        helper = argv[2];
        valid = true;
    }
    if (!valid) {
        std::fprintf(stderr,
                     "usage: scan-bench [--threads N | --sequential | --helper HELPER | --open] PATH\n");
        return 2;
    }
    const QByteArray path(argv[argc - 1]);
    BenchContinuation continuation;
    const double cpuStart = processorSeconds();
    const auto walkStart = std::chrono::steady_clock::now();
    if (!helper.isEmpty())
        scanThroughHelper(helper, path, continuation);
    else if (threads < 0)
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
    // Through the helper: from its start until its stream is read, not the helper's own measure.
    if (!helper.isEmpty())
        completed.duration =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - walkStart).count();
    rusage walked{};
    getrusage(RUSAGE_SELF, &walked);

    const auto start = std::chrono::steady_clock::now();
    const FileNodePtr root =
        ScanCoordinator::buildTree(std::move(completed.root), std::move(completed.notes));
    const double convertSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);
    std::printf(
        "{\"items\": %lld, \"nodes\": %lld, \"totalBytes\": %llu, \"seconds\": %.6f, \"walkSeconds\": %.6f, "
        "\"convertSeconds\": %.6f, \"peakRssBytes\": %lld, \"walkCpuSeconds\": %.6f, \"walker\": \"%s\", "
        "\"threads\": %d, \"walkPeakRssBytes\": %lld, \"helperPeakRssBytes\": %lld}\n",
        static_cast<long long>(completed.itemCount), static_cast<long long>(root->tree().nodeCount()),
        static_cast<unsigned long long>(root->size()), completed.duration + convertSeconds,
        completed.duration, convertSeconds, static_cast<long long>(usage.ru_maxrss) * 1024, walkCpuSeconds,
        !helper.isEmpty() ? "helper"
        : threads < 0     ? "export"
        : threads == 0    ? "sequential"
                          : "parallel",
        std::max(threads, 1), static_cast<long long>(walked.ru_maxrss) * 1024,
        static_cast<long long>(children.ru_maxrss) * 1024);
    return 0;
}
