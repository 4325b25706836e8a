#pragma once

#include <QObject>

#include <functional>

namespace orvane {

// A call that any number of requests made while the events at hand are handled bring about once, after
// them: for a gesture that can arrive twice over, as the Menu key does (as the key, and as the context
// menu event some platforms make of it). A request made during the call brings about another one.
class CoalescedCall final {
public:
    // `owner` holds this object; a call still pending when it is destroyed is not made.
    CoalescedCall(QObject* owner, std::function<void()> call);

    void request();

private:
    QObject* m_owner;
    std::function<void()> m_call;
    bool m_pending = false;
};

} // namespace orvane
