#pragma once

#include <functional>

namespace orvane {

// Frees trees on a thread of its own, one after another: giving back the memory of a million nodes
// takes longer than a frame, too long for the thread that drops a tree's last handle (often the main
// thread, when a new scan replaces the tree it shows). The thread lives as long as the process.
class TreeDisposer final {
public:
    // Runs `freeing` soon, on the disposer's thread, after everything handed over before it (on the
    // calling thread when no thread can be started).
    static void dispose(std::function<void()> freeing);
};

} // namespace orvane
