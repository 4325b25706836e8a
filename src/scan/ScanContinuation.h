#pragma once

namespace orvane {

struct ScanEvent;

// The walker's end of one scan's event stream. Sending never waits for the consumer; the stream is
// finished exactly once, after the last event. The walker asks isCancelled() before each entry.
// Called on the walker's threads: isCancelled() by several at once, send() and finish() by one at a
// time.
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
