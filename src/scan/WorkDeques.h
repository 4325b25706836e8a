#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace orvane {

// The work of several workers, one deque each. A worker adds and takes at the back of its own deque
// (the walk goes deep first), meeting no other worker there; one whose deque runs dry takes half of
// the oldest items (the largest subtrees left) of another's. A worker that finds nothing to take
// sleeps; sleepers are woken one at a time, and only for a deque that holds more than its owner takes
// next: a chain of single items stays with one worker.
template <typename Item> class WorkDeques final {
public:
    explicit WorkDeques(int workers) {
        for (int i = 0; i < workers; ++i)
            m_deques.push_back(std::make_unique<Deque>());
    }

    // Adds `item` to `worker`'s own deque; true when the deque now holds more than its owner takes
    // next: work another worker could take.
    bool push(int worker, Item* item) {
        Deque& deque = *m_deques[std::size_t(worker)];
        const std::lock_guard lock(deque.mutex);
        deque.items.push_back(item);
        // Ordered before wakeOne()'s look at the sleepers, as their count is before their look here.
        deque.size.store(deque.items.size(), std::memory_order_seq_cst);
        return deque.items.size() > 1;
    }

    // The next item for `worker`: its own newest, else some stolen from another deque; waits while
    // there is none. nullptr once closed.
    Item* take(int worker) {
        for (;;) {
            if (Item* item = popBack(worker))
                return item;
            if (steal(worker))
                continue;
            if (!sleep())
                return nullptr;
        }
    }

    // Wakes one sleeping worker; false when none sleeps.
    bool wakeOne() {
        // Either a worker falling asleep sees the new work (see sleep()), or this sees it asleep.
        if (m_sleepers.load(std::memory_order_seq_cst) == 0)
            return false;
        {
            const std::lock_guard lock(m_sleepMutex);
            if (m_sleepers.load(std::memory_order_relaxed) == 0)
                return false;
            m_sleepers.fetch_sub(1, std::memory_order_relaxed);
            ++m_wakeups;
        }
        m_woken.notify_one();
        return true;
    }

    // Ends the work: every take() returns nullptr from now on, sleepers at once.
    void close() {
        {
            const std::lock_guard lock(m_sleepMutex);
            m_isClosed = true;
        }
        m_woken.notify_all();
    }

private:
    // Apart from its neighbours' cache lines: each is busy with its owner.
    struct alignas(64) Deque {
        std::mutex mutex;
        std::deque<Item*> items;
        // The items' count, read by thieves without taking the mutex.
        std::atomic<std::size_t> size = 0;
    };

    Item* popBack(int worker) {
        Deque& deque = *m_deques[std::size_t(worker)];
        const std::lock_guard lock(deque.mutex);
        if (deque.items.empty())
            return nullptr;
        Item* item = deque.items.back();
        deque.items.pop_back();
        deque.size.store(deque.items.size(), std::memory_order_relaxed);
        return item;
    }

    // Moves half of another deque's oldest items (a lone one too) to the back of `worker`'s empty one.
    // False when every deque is empty.
    bool steal(int worker) {
        const std::size_t count = m_deques.size();
        for (std::size_t offset = 1; offset < count; ++offset) {
            Deque& victim = *m_deques[(std::size_t(worker) + offset) % count];
            if (victim.size.load(std::memory_order_relaxed) == 0)
                continue;
            std::vector<Item*> taken;
            {
                const std::lock_guard lock(victim.mutex);
                const std::size_t half = (victim.items.size() + 1) / 2;
                if (half == 0)
                    continue;
                taken.assign(victim.items.begin(), victim.items.begin() + std::ptrdiff_t(half));
                victim.items.erase(victim.items.begin(), victim.items.begin() + std::ptrdiff_t(half));
                victim.size.store(victim.items.size(), std::memory_order_relaxed);
            }
            {
                Deque& own = *m_deques[std::size_t(worker)];
                const std::lock_guard lock(own.mutex);
                own.items.insert(own.items.end(), taken.begin(), taken.end());
                own.size.store(own.items.size(), std::memory_order_seq_cst);
            }
            // Spare work again, now in this deque.
            if (taken.size() > 1)
                wakeOne();
            return true;
        }
        return false;
    }

    bool hasSpareWork() const {
        for (const std::unique_ptr<Deque>& deque : m_deques) {
            if (deque->size.load(std::memory_order_seq_cst) > 1)
                return true;
        }
        return false;
    }

    // Waits until woken; false once closed.
    bool sleep() {
        std::unique_lock lock(m_sleepMutex);
        if (m_isClosed)
            return false;
        m_sleepers.fetch_add(1, std::memory_order_seq_cst);
        // Work shared out just before this worker was counted asleep.
        if (hasSpareWork()) {
            m_sleepers.fetch_sub(1, std::memory_order_relaxed);
            return true;
        }
        m_woken.wait(lock, [this] { return m_wakeups > 0 || m_isClosed; });
        if (m_isClosed)
            return false;
        --m_wakeups; // whoever woke it has taken it off the sleepers
        return true;
    }

    std::vector<std::unique_ptr<Deque>> m_deques;
    std::mutex m_sleepMutex;
    std::condition_variable m_woken;
    // Written under m_sleepMutex, read without it to see whether anyone is to be woken.
    std::atomic<int> m_sleepers = 0;
    int m_wakeups = 0;       // guarded by m_sleepMutex
    bool m_isClosed = false; // guarded by m_sleepMutex
};

} // namespace orvane
