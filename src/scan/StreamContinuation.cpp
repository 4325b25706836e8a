/*
 * Sends a scan's events to a file descriptor and notices when its reader has gone, through a
 * failed write or through a thread that polls the descriptor. Both set m_isClosed, which stops
 * writeAll() and cancels the scan.
 */
#include "StreamContinuation.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace orvane {

namespace {
constexpr std::chrono::milliseconds ProgressInterval(50);
} // namespace

StreamContinuation::StreamContinuation(int output)
    : m_output(output), m_writer([this](QByteArrayView bytes) { return writeAll(bytes); }) {
    // Without the pipe there is no watcher, and a lost reader is noticed only by the next write.
    if (pipe2(m_wake, O_CLOEXEC) == 0)
        m_watcher = std::thread([this] { watch(); });
}

StreamContinuation::~StreamContinuation() {
    if (m_watcher.joinable()) {
        const char wake = 0;
        // Tried again when interrupted: the watcher polls without a time limit, so join() could
        // wait forever for a byte that was not written. The pipe is closed only after the join, as
        // the thread still polls it.
        while (write(m_wake[1], &wake, 1) < 0 && errno == EINTR) {
        }
        m_watcher.join();
    }
    for (const int fd : m_wake) {
        if (fd >= 0)
            close(fd);
    }
}

bool StreamContinuation::writeHeader() {
    return m_writer.writeHeader();
}

void StreamContinuation::send(ScanEvent&& event) {
    // The window shows a few progress reports a second; the walk need not wait for more writes.
    if (std::holds_alternative<ScanEvent::Progress>(event.value)) {
        // Measured from the last report sent, not the last one dropped: of reports at 100, 130 and
        // 155 ms, the second is dropped and the third goes out.
        const auto now = std::chrono::steady_clock::now();
        if (now - m_lastProgress < ProgressInterval)
            return;
        m_lastProgress = now;
    }
    m_writer.write(event);
    // Moved only now, as the writer reads the tree from the event.
    if (std::holds_alternative<ScanEvent::Completed>(event.value))
        m_sent = std::move(event);
}

bool StreamContinuation::writeAll(QByteArrayView bytes) {
    qsizetype written = 0;
    while (written < bytes.size() && !isClosed()) {
        const ssize_t count = write(m_output, bytes.data() + written, std::size_t(bytes.size() - written));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            m_isClosed = true;
            break;
        }
        written += count;
    }
    return !isClosed();
}

void StreamContinuation::watch() {
    // A pipe's writing end reports an error once its last reader has closed it.
    pollfd watched[2] = {{m_output, 0, 0}, {m_wake[0], POLLIN, 0}};
    while (true) {
        if (poll(watched, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // poll() reports these three without being asked. If none is set, the wake byte ended the
        // wait and the output still counts as open.
        if (watched[0].revents & (POLLERR | POLLHUP | POLLNVAL))
            m_isClosed = true;
        return;
    }
}

} // namespace orvane
