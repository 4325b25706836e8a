#pragma once

#include "ScanContinuation.h"
#include "ScanEvent.h"
#include "ScanStreamWriter.h"

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

namespace orvane {

// The scan helper's end of a scan: every event goes out on a file descriptor as the scan stream, and
// the scan counts as cancelled as soon as nobody reads that descriptor any more, so that the helper
// stops at once when the window lets go of it.
class StreamContinuation final : public ScanContinuation {
public:
    // Writes to `output`, which stays the caller's; watches it until destroyed.
    explicit StreamContinuation(int output);
    ~StreamContinuation() override;
    StreamContinuation(const StreamContinuation&) = delete;
    StreamContinuation& operator=(const StreamContinuation&) = delete;

    bool writeHeader();
    // The reader has gone: nothing more can be sent.
    bool isClosed() const { return m_isClosed.load(std::memory_order_relaxed); }

    bool isCancelled() const override { return isClosed(); }
    void send(ScanEvent&& event) override;
    void finish() override {}

    // The finished walk's event, kept after it was sent: whoever ends the process may leave its tree
    // to the system rather than free it node by node.
    std::optional<ScanEvent>& sent() { return m_sent; }

private:
    bool writeAll(QByteArrayView bytes);
    // Waits until the output's reader is gone or this object is destroyed.
    void watch();

    const int m_output;
    int m_wake[2] = {-1, -1};
    std::atomic<bool> m_isClosed = false;
    ScanStreamWriter m_writer;
    std::optional<ScanEvent> m_sent;
    std::chrono::steady_clock::time_point m_lastProgress;
    std::thread m_watcher;
};

} // namespace orvane
