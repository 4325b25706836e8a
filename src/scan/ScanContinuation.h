#pragma once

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

protected:
    ScanContinuation() = default;
    ScanContinuation(const ScanContinuation&) = default;
    ScanContinuation& operator=(const ScanContinuation&) = default;
};

} // namespace orvane
