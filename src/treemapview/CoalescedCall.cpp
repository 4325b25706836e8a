#include "CoalescedCall.h"

#include <QMetaObject>

#include <utility>

namespace orvane {

CoalescedCall::CoalescedCall(QObject* owner, std::function<void()> call)
    : m_owner(owner), m_call(std::move(call)) {}

void CoalescedCall::request() {
    if (m_pending)
        return;
    m_pending = true;
    // Queued on the owner, so that Qt drops it with the owner, and this object with it.
    QMetaObject::invokeMethod(
        m_owner,
        [this] {
            // Cleared first: the call may run an event loop (a menu) in which a new request comes.
            m_pending = false;
            m_call();
        },
        Qt::QueuedConnection);
}

} // namespace orvane
