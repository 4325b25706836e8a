#pragma once

#include <functional>

namespace orvane {

struct ScanEvent;

// The walker's end of one scan's event stream: sending never waits, finish() comes once, after the last
// event. isCancelled() may be asked by several walker threads at once, send() and finish() by one.
class ScanContinuation {
public:
    virtual ~ScanContinuation() = default;

    virtual bool isCancelled() const = 0;
    virtual void send(ScanEvent&& event) = 0;
    virtual void finish() = 0;
    // Has `wake` called once the scan is cancelled (at once when it is already), on whichever thread
    // cancels it, so that walker threads waiting for work need not wait for a busy one to notice: that
    // one may be stuck in a file system for good. An empty function takes it back; once that returns,
    // the previous one is not running and will not be called. A stream without cancellation from
    // outside never calls it.
    virtual void setCancelHandler(std::function<void()> /*wake*/) {}

protected:
    ScanContinuation() = default;
    ScanContinuation(const ScanContinuation&) = default;
    ScanContinuation& operator=(const ScanContinuation&) = default;
};

} // namespace orvane
