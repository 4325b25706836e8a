/*
 * Carries cancellation to the walk and wake-ups to the coordinator, each callback called under its
 * own mutex.
 */
#include "WalkerThread.h"

namespace orvane {

WalkerThread::WalkerThread(quint64 generation, std::function<void()> wake)
    : generation(generation), m_wake(std::move(wake)) {}

void WalkerThread::cancel() {
    // Set before locking, so that a handler installed later finds it set.
    cancelled = true;
    const std::lock_guard lock(cancelMutex);
    if (onCancel)
        onCancel();
}

void WalkerThread::wakeCoordinator() {
    const std::lock_guard lock(m_wakeMutex);
    if (m_wake)
        m_wake();
}

void WalkerThread::unlink() {
    const std::lock_guard lock(m_wakeMutex);
    m_wake = nullptr;
}

} // namespace orvane
