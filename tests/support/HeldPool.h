#pragma once

#include <QThreadPool>

#include <future>
#include <memory>

namespace orvane::test {

// Keeps `pool` from running anything else from construction to release(), so that a test can see what
// a view does while the work it handed to the pool waits there.
class HeldPool final {
public:
    explicit HeldPool(QThreadPool& pool) : m_pool(pool), m_threads(pool.maxThreadCount()) {
        m_pool.waitForDone();
        m_pool.setMaxThreadCount(1);
        auto started = std::make_shared<std::promise<void>>();
        m_pool.start([started, held = m_held.get_future().share()] {
            started->set_value();
            held.wait();
        });
        started->get_future().wait();
    }
    ~HeldPool() { release(); }
    HeldPool(const HeldPool&) = delete;
    HeldPool& operator=(const HeldPool&) = delete;

    // Lets what waits in the pool run, with all of the pool's threads.
    void release() {
        if (m_isReleased)
            return;
        m_isReleased = true;
        m_held.set_value();
        m_pool.setMaxThreadCount(m_threads);
    }

private:
    QThreadPool& m_pool;
    const int m_threads;
    std::promise<void> m_held;
    bool m_isReleased = false;
};

} // namespace orvane::test
