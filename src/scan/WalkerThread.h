#pragma once

#include "ScanEvent.h"
#include "model/FileNodePtr.h"

#include <QtGlobal>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace orvane {

// One scan's walker thread and its event stream, which the walker fills through its WalkerRelay and
// the coordinator drains on the main thread. A superseded walker winds down on its own; the
// coordinator joins it once its stream is finished. The thread shares this with the coordinator and
// never needs the coordinator itself, so that a walker stuck in a file system can be left behind when
// the coordinator goes.
struct WalkerThread {
    // `wake` tells the coordinator that the stream turned non-empty.
    WalkerThread(quint64 generation, std::function<void()> wake);

    void cancel();
    // Calls `wake`, unless the coordinator has gone.
    void wakeCoordinator();
    // The coordinator is going: nothing wakes it any more.
    void unlink();

    const quint64 generation;
    std::atomic<bool> cancelled = false;
    std::mutex mutex;
    // Sent and not yet taken, the tree built after the walk, and whether the stream is finished;
    // guarded by `mutex`, `ended` told when it finishes. The tree comes after every event.
    std::deque<ScanEvent> events;
    FileNodePtr built;
    bool finished = false;
    std::condition_variable ended;
    // What the walk wants done when it is cancelled; guarded by `cancelMutex`.
    std::mutex cancelMutex;
    std::function<void()> onCancel;
    // Not joinable when it could not be started.
    std::thread thread;

private:
    std::mutex m_wakeMutex;
    std::function<void()> m_wake; // guarded by m_wakeMutex; empty once the coordinator has gone
};

} // namespace orvane
