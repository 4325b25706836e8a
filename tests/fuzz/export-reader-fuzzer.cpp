// libFuzzer target for the reader of export files: any bytes, plain or compressed, must end in one
// tree or one error, within the reader's memory bounds, without a fault the sanitizers see.
// Built with clang only: cmake -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DORVANE_FUZZ=ON
// Run: build-fuzz/tests/fuzz/export-reader-fuzzer -max_total_time=600 CORPUS_DIR
#include "exchange/ExportInput.h"
#include "exchange/ExportReader.h"
#include "model/FileNode.h"
#include "model/FileTree.h"
#include "scan/ScanContinuation.h"
#include "scan/ScanEvent.h"

#include "TreeChecks.h"

#include <QLocale>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

using namespace orvane;

namespace {

class Outcome final : public ScanContinuation {
public:
    bool isCancelled() const override { return false; }
    void send(ScanEvent&& event) override {
        if (finishes > 0)
            std::abort();
        if (auto* completed = std::get_if<ScanEvent::Completed>(&event.value))
            tree = completed->root->tree().complete(completed->root.get(), std::move(completed->notes));
    }
    void finish() override { ++finishes; }

    FileNodePtr tree;
    int finishes = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int fd = memfd_create("export", MFD_CLOEXEC);
    if (fd < 0 || write(fd, data, size) != ssize_t(size) || lseek(fd, 0, SEEK_SET) != 0)
        std::abort();
    ExportInput input(fd);
    Outcome outcome;
    ExportReader().read(input, "fuzz.json", QLocale::c(), outcome);
    if (outcome.finishes != 1)
        std::abort();
    // A tree that was read keeps its invariant: a folder is the sum of its children.
    if (outcome.tree && test::folderNotAddingUp(*outcome.tree))
        std::abort();
    return 0;
}
