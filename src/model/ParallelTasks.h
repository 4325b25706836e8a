#pragma once

#include <cstddef>
#include <functional>

namespace orvane {

// Work split into numbered tasks that need no order among them, run on the processors this process
// may use.
class ParallelTasks final {
public:
    // The processors this process may run on (fewer than the machine's under taskset or a cgroup's
    // cpuset), at least 1.
    static int processorCount();
    // Runs task(0) to task(count - 1) on up to processorCount() threads, the calling thread among
    // them (it alone when no other can be started), and returns once all are done. What a task
    // throws is thrown here, after the others stopped: tasks not begun by then are not run.
    static void run(std::size_t count, const std::function<void(std::size_t)>& task);
};

} // namespace orvane
