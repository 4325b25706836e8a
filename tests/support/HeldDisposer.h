#pragma once

#include "model/TreeDisposer.h"

#include <QtGlobal>

#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <future>

namespace orvane::test {

// Keeps the tree disposer's thread busy from construction to release(), so that a test can see what
// was handed to it and not yet freed; release() returns once everything handed over is done.
class HeldDisposer final {
public:
    HeldDisposer() {
        TreeDisposer::dispose([held = m_held.get_future().share()] { held.wait(); });
    }
    // Lets the thread go on if release() was not called (a failed test).
    ~HeldDisposer() {
        if (!m_isReleased)
            m_held.set_value();
    }
    HeldDisposer(const HeldDisposer&) = delete;
    HeldDisposer& operator=(const HeldDisposer&) = delete;

    // False when the disposer did not get through within a minute.
    bool release() {
        m_held.set_value();
        m_isReleased = true;
        auto done = std::make_shared<std::promise<void>>();
        TreeDisposer::dispose([done] { done->set_value(); });
        return done->get_future().wait_for(std::chrono::minutes(1)) == std::future_status::ready;
    }

private:
    std::promise<void> m_held;
    bool m_isReleased = false;
};

// Whether the page holding `address` is mapped memory.
inline bool isMapped(const void* address) {
    const auto pageSize = quintptr(sysconf(_SC_PAGESIZE));
    void* page = reinterpret_cast<void*>(reinterpret_cast<quintptr>(address) & ~(pageSize - 1));
    unsigned char residency = 0;
    return mincore(page, 1, &residency) == 0;
}

} // namespace orvane::test
