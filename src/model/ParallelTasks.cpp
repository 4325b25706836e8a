/*
 * Runs numbered tasks on the calling thread and on helpers started for the one call. The threads
 * draw their numbers from a shared counter, so a slow task holds up only its own thread. Joining
 * the helpers comes before any rethrow, as they use this call's local variables.
 */
#include "ParallelTasks.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace orvane {

int ParallelTasks::processorCount() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        return std::max(1, CPU_COUNT(&allowed));
    // The standard library may answer 0 when it does not know.
    return std::max(1, int(std::thread::hardware_concurrency()));
}

void ParallelTasks::run(std::size_t count, const std::function<void(std::size_t)>& task) {
    std::atomic<std::size_t> next = 0;
    std::mutex failureMutex;
    std::exception_ptr failure;
    const auto work = [&] {
        try {
            // Relaxed order is enough to give each index out once; the joins make the tasks'
            // results visible to the caller.
            for (std::size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < count;)
                task(i);
        } catch (...) {
            // Thrown again on the calling thread, once every thread has stopped taking tasks.
            next = count;
            const std::lock_guard lock(failureMutex);
            // Only the first failure recorded is kept.
            if (!failure)
                failure = std::current_exception();
        }
    };
    std::vector<std::thread> helpers;
    // A count of 0 starts no helper, and work() then returns at once.
    const std::size_t threads = std::min<std::size_t>(count, std::size_t(processorCount()));
    helpers.reserve(threads);
    for (std::size_t i = 1; i < threads; ++i) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            // The tasks are run by the threads there are.
            break;
        }
    }
    work();
    for (std::thread& helper : helpers)
        helper.join();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace orvane
