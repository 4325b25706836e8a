/*
 * Turns a helper process's output into scan events by alternating two steps: feed the bytes at
 * hand to a ScanStreamReader, then wait in readSome for more. The reader's events go straight to
 * the continuation. Cancelling, the end of the stream or unreadable bytes leave the loop. Then the
 * process is finished, a cancelled or error event is sent if one is due, and the continuation is
 * finished last.
 */
#include "PrivilegedScanStream.h"

#include "scan/ScanContinuation.h"
#include "scan/ScanEvent.h"
#include "scan/ScanStreamReader.h"
#include "system/PrivilegedScanProcess.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace orvane {

namespace PrivilegedScanStream {

namespace {

constexpr int StopCheckMs = 100;
constexpr qsizetype ReadBytes = 64 * 1024;

} // namespace

ReadResult readSome(int fd, QByteArray& into, const std::function<bool()>& isStopped) {
    while (!isStopped()) {
        pollfd watched{fd, POLLIN, 0};
        const int ready = poll(&watched, 1, StopCheckMs);
        if (ready < 0 && errno != EINTR)
            return ReadResult::End;
        // A timeout or an interrupted poll goes round again, so isStopped is asked anew.
        if (ready <= 0)
            continue;
        const qsizetype had = into.size();
        into.resize(had + ReadBytes);
        const ssize_t count = read(fd, into.data() + had, std::size_t(ReadBytes));
        // Cuts the buffer back to what arrived: with 10 bytes held and 100 read, it grows to 65546
        // and shrinks to 110. A failed read's -1 counts as 0, which keeps the earlier bytes.
        into.resize(had + std::max<qsizetype>(count, 0));
        if (count > 0)
            return ReadResult::Data;
        if (count == 0 || errno != EINTR)
            return ReadResult::End;
    }
    return ReadResult::Stopped;
}

ScanCoordinator::Walk walk(std::shared_ptr<PrivilegedScanProcess> process, QByteArray received) {
    return [process = std::move(process), received = std::move(received)](
               const QByteArray& path, const QLocale& locale, ScanContinuation& continuation) {
        ScanStreamReader reader(locale, [&](ScanEvent&& event) { continuation.send(std::move(event)); });
        // What was read before the walk began is fed first, ahead of anything still to come from
        // the descriptor.
        QByteArray bytes = received;
        bool isReadable = true;
        bool isCancelled = false;
        // To the end of the stream: only there does a completed tree count.
        while (isReadable) {
            isReadable = reader.feed(bytes);
            bytes.clear();
            if (!isReadable)
                break;
            const ReadResult result =
                readSome(process->output(), bytes, [&] { return continuation.isCancelled(); });
            if (result == ReadResult::Stopped) {
                isCancelled = true;
                break;
            }
            if (result == ReadResult::End) {
                isReadable = reader.feed(bytes) && reader.end();
                break;
            }
        }
        // Letting go of the output stops a helper that is still walking.
        process->finish();
        if (isCancelled)
            continuation.send(ScanEvent{ScanEvent::Cancelled{}});
        else if (!isReadable)
            continuation.send(ScanEvent{ScanEvent::Error{path, reader.failure()}});
        continuation.finish();
    };
}

} // namespace PrivilegedScanStream

} // namespace orvane
