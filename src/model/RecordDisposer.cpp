#include "RecordDisposer.h"

#include <malloc.h>

#include <algorithm>
#include <system_error>

namespace orvane {

RecordDisposer::RecordDisposer(std::size_t expectedRecords, FreedMemory freedMemory)
    : m_recordsPerRelease(freedMemory == FreedMemory::ReturnedAsItGoes
                              ? std::max<std::size_t>(expectedRecords / Releases, BatchRecords)
                              : 0) {
    try {
        m_thread = std::thread([this] { run(); });
    } catch (const std::system_error&) {
        // Records are then freed on the caller's thread.
    }
}

RecordDisposer::~RecordDisposer() {
    if (!m_thread.joinable())
        return;
    handOver();
    {
        const std::lock_guard lock(m_mutex);
        m_isOver = true;
    }
    m_changed.notify_one();
    m_thread.join();
}

void RecordDisposer::dispose(std::vector<TransferNode>&& records) {
    if (!m_thread.joinable()) {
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
        const std::lock_guard lock(m_mutex);
        for (std::vector<TransferNode>& records : m_gathering)
            m_handedOver.push_back(std::move(records));
    }
    m_gathering.clear();
    m_gatheredRecords = 0;
    m_changed.notify_one();
}

void RecordDisposer::run() {
    // What the walk freed on its way (its working records and buffers) goes first, before the tree
    // takes any memory.
    if (m_recordsPerRelease != 0)
        malloc_trim(0);
    Batch batch;
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_isOver || !m_handedOver.empty(); });
            if (m_handedOver.empty())
                return;
            batch.swap(m_handedOver);
        }
        std::size_t records = 0;
        for (const std::vector<TransferNode>& list : batch)
            records += list.size();
        batch.clear();
        // The allocator keeps freed memory for later use; given back now, the pages of consumed
        // records make room for the tree being built instead of adding to it.
        m_recordsSinceRelease += records;
        if (m_recordsPerRelease != 0 && m_recordsSinceRelease >= m_recordsPerRelease) {
            m_recordsSinceRelease = 0;
            malloc_trim(0);
        }
    }
}

} // namespace orvane
