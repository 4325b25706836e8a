// Scans a folder with the real walker, converts the tree as the scan coordinator does, and prints the
// figures as one JSON object on its last line. Problems met on the way go to stderr. Exits non-zero
// when the scan ends without a tree. Usage: scan-bench PATH
#include "model/FileNode.h"
#include "model/FileTree.h"
#include "scan/FileScanner.h"
#include "scan/ScanContinuation.h"
#include "scan/ScanCoordinator.h"
#include "scan/ScanEvent.h"

#include <QCoreApplication>
#include <QLocale>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <optional>

using namespace orvane;

namespace {

// Keeps the completed event and reports errors as they come.
class BenchContinuation final : public ScanContinuation {
public:
    bool isCancelled() const override { return false; }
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

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: scan-bench PATH\n");
        return 2;
    }
    BenchContinuation continuation;
    FileScanner().scan(QByteArray(argv[1]), QLocale::system(), continuation);
    if (!continuation.completed()) {
        std::fprintf(stderr, "the scan ended without a tree\n");
        return 1;
    }
    ScanEvent::Completed& completed = *continuation.completed();

    const auto start = std::chrono::steady_clock::now();
    const FileNodePtr root = ScanCoordinator::buildTree(std::move(completed.root));
    const double convertSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("{\"items\": %lld, \"nodes\": %lld, \"totalBytes\": %llu, \"walkSeconds\": %.6f, "
                "\"convertSeconds\": %.6f, \"peakRssBytes\": %lld}\n",
                static_cast<long long>(completed.itemCount), static_cast<long long>(root->tree().nodeCount()),
                static_cast<unsigned long long>(root->size()), completed.duration, convertSeconds,
                static_cast<long long>(usage.ru_maxrss) * 1024);
    return 0;
}
