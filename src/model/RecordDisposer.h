#pragma once

#include "TransferNode.h"

#include <memory>
#include <vector>

namespace orvane {

// Frees consumed walker records on a thread of its own, in batches, so that a conversion never waits
// for the freeing and the memory goes back as the tree grows. The thread finishes on its own.
class RecordDisposer final {
public:
    // `expectedRecords`: about how many records will be handed over in all. Their memory goes back to
    // the system as they are freed, so that what replaces them can grow into it.
    explicit RecordDisposer(std::size_t expectedRecords);
    ~RecordDisposer();
    RecordDisposer(const RecordDisposer&) = delete;
    RecordDisposer& operator=(const RecordDisposer&) = delete;

    // Takes a child list whose records have been consumed (their own children already moved out).
    void dispose(std::vector<TransferNode>&& records);

private:
    using Batch = std::vector<std::vector<TransferNode>>;
    // What the freeing thread shares with this object, and keeps after it is gone.
    struct Handover;
    void handOver();

    // Records gathered before a batch is handed over: fewer wake-ups, and the thread frees whole
    // stretches at a time.
    static constexpr std::size_t BatchRecords = 8192;
    // Free memory goes back to the system this many times in all: each return walks the allocator's
    // free lists and interrupts the other threads to flush their address translations.
    static constexpr std::size_t Releases = 8;

    Batch m_gathering;
    std::size_t m_gatheredRecords = 0;
    std::shared_ptr<Handover> m_handover; // null without a thread
};

} // namespace orvane
