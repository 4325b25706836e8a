/*
 * Queues freeing functions for one detached thread that runs them in the order they were handed
 * over. The first `dispose` makes the queue and starts the thread; when that fails, callers run
 * their functions themselves.
 */
#include "TreeDisposer.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace orvane {

namespace {

struct Queue {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::function<void()>> handedOver; // guarded by mutex
    // Written only while `queue()` sets up its static instance, which other callers wait for, so
    // it is read without the mutex.
    bool hasThread = false;

    [[noreturn]] void run() {
        std::vector<std::function<void()>> taken;
        for (;;) {
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [this] { return !handedOver.empty(); });
                // The whole batch is taken under the lock and run outside it, so `dispose` never
                // waits for a tree to be freed.
                taken.swap(handedOver);
            }
            for (const std::function<void()>& freeing : taken)
                freeing();
            // Destroys the functions, and with them whatever they captured, on this thread too.
            taken.clear();
        }
    }
};

// Never destroyed: its thread goes on waiting on it while the process exits.
Queue& queue() {
    static Queue* const instance = [] {
        auto* queue = new Queue;
        try {
            std::thread([queue] { queue->run(); }).detach();
            queue->hasThread = true;
        } catch (const std::system_error&) {
        }
        return queue;
    }();
    return *instance;
}

} // namespace

void TreeDisposer::dispose(std::function<void()> freeing) {
    Queue& disposer = queue();
    if (!disposer.hasThread) {
        freeing();
        return;
    }
    {
        const std::lock_guard lock(disposer.mutex);
        disposer.handedOver.push_back(std::move(freeing));
    }
    disposer.changed.notify_one();
}

} // namespace orvane
