/*
 * Checks how a CoalescedCall gathers requests: request() does not run the callback itself, the
 * event loop does, once for all that was requested until then. Each test drives this by hand,
 * making requests and then running processEvents() to let the pending call through. A request made
 * later, or from inside the callback, leads to a further call.
 */
#include "treemapview/CoalescedCall.h"

#include <QCoreApplication>
#include <QTest>

#include <memory>

using namespace orvane;

namespace {

// An owner that holds its call, as a view does.
struct Owner : QObject {
    int calls = 0;
    std::function<void()> onCall;
    // Declared last, so it is destroyed first, while the members its callback uses still exist.
    CoalescedCall call{this, [this] {
                           ++calls;
                           if (onCall)
                               onCall();
                       }};
};

} // namespace

class tst_CoalescedCall : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void requestsAtHandMakeOneCallAfterThem_data() {
        QTest::addColumn<int>("requests");
        QTest::newRow("one") << 1;
        QTest::newRow("key and context menu event") << 2;
        QTest::newRow("many") << 5;
    }

    void requestsAtHandMakeOneCallAfterThem() {
        QFETCH(int, requests);
        Owner owner;
        for (int i = 0; i < requests; ++i)
            owner.call.request();
        QCOMPARE(owner.calls, 0);
        QCoreApplication::processEvents();
        QCOMPARE(owner.calls, 1);
        QCoreApplication::processEvents();
        QCOMPARE(owner.calls, 1);
    }

    void laterRequestsMakeCallsOfTheirOwn() {
        Owner owner;
        owner.call.request();
        QCoreApplication::processEvents();
        owner.call.request();
        QCoreApplication::processEvents();
        QCOMPARE(owner.calls, 2);
    }

    // As from within the event loop of a menu the call opened.
    void aRequestDuringTheCallIsMadeAfterIt() {
        Owner owner;
        // calls is raised before onCall runs, so 1 means the first call; the second asks for
        // nothing and the chain ends.
        owner.onCall = [&owner] {
            if (owner.calls == 1)
                owner.call.request();
        };
        owner.call.request();
        QCoreApplication::processEvents();
        QCOMPARE(owner.calls, 1);
        QCoreApplication::processEvents();
        QCOMPARE(owner.calls, 2);
    }

    void noCallAfterTheOwnerIsGone() {
        int calls = 0;
        auto owner = std::make_unique<QObject>();
        // The counter outlives both objects, so a callback that came late would still be counted.
        auto call = std::make_unique<CoalescedCall>(owner.get(), [&calls] { ++calls; });
        call->request();
        call.reset();
        owner.reset();
        QCoreApplication::processEvents();
        QCOMPARE(calls, 0);
    }
};

QTEST_GUILESS_MAIN(tst_CoalescedCall)
#include "tst_CoalescedCall.moc"
