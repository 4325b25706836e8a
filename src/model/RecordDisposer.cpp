#include "RecordDisposer.h"

#include <malloc.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace orvane {

namespace {

// Under a sanitizer its own allocator holds the memory; glibc's trim would walk arenas that were never
// set up, from several threads at once.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool AllocatorIsGlibc = false;
#else
constexpr bool AllocatorIsGlibc = true;
#endif

void returnFreedMemory() {
    if constexpr (AllocatorIsGlibc)
        malloc_trim(0);
}

} // namespace

struct RecordDisposer::Handover {
    explicit Handover(std::size_t recordsPerRelease) : recordsPerRelease(recordsPerRelease) {}

    void run() {
        // What the walk freed on its way (its working records and buffers) goes first, before the
        // tree takes any memory.
        returnFreedMemory();
        Batch batch;
        for (;;) {
            bool isConversionOver = false;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [this] { return isOver || !handedOver.empty(); });
                if (handedOver.empty())
                    break;
                batch.swap(handedOver);
                isConversionOver = isOver;
            }
            std::size_t records = 0;
            for (const std::vector<TransferNode>& list : batch)
                records += list.size();
            batch.clear();
            // The allocator keeps freed memory for later use; given back now, the pages of consumed
            // records make room for the tree being built instead of adding to it. Once the tree is
            // built, what is left goes back in one return at the end: each return holds up the other
            // threads, and the main thread is about to show the tree.
            recordsSinceRelease += records;
            if (!isConversionOver && recordsSinceRelease >= recordsPerRelease) {
                recordsSinceRelease = 0;
                returnFreedMemory();
            }
        }
        if (recordsSinceRelease != 0)
            returnFreedMemory();
    }

    std::mutex mutex;
    std::condition_variable changed;
    Batch handedOver;    // guarded by mutex
    bool isOver = false; // guarded by mutex
    const std::size_t recordsPerRelease;
    std::size_t recordsSinceRelease = 0; // the thread's own
};

RecordDisposer::RecordDisposer(std::size_t expectedRecords) {
    auto handover =
        std::make_shared<Handover>(std::max<std::size_t>(expectedRecords / Releases, BatchRecords));
    try {
        std::thread([handover] { handover->run(); }).detach();
        m_handover = std::move(handover);
    } catch (const std::system_error&) {
        // Records are then freed on the caller's thread.
    }
}

RecordDisposer::~RecordDisposer() {
    if (!m_handover)
        return;
    handOver();
    {
        const std::lock_guard lock(m_handover->mutex);
        m_handover->isOver = true;
    }
    m_handover->changed.notify_one();
}

void RecordDisposer::dispose(std::vector<TransferNode>&& records) {
    if (!m_handover) {
        std::vector<TransferNode>().swap(records);
        return;
    }
    m_gatheredRecords += records.size();
    m_gathering.push_back(std::move(records));
    if (m_gatheredRecords >= BatchRecords)
        handOver();
}

void RecordDisposer::handOver() {
    if (m_gathering.empty())
        return;
    {
        const std::lock_guard lock(m_handover->mutex);
        for (std::vector<TransferNode>& records : m_gathering)
            m_handover->handedOver.push_back(std::move(records));
    }
    m_gathering.clear();
    m_gatheredRecords = 0;
    m_handover->changed.notify_one();
}

} // namespace orvane
