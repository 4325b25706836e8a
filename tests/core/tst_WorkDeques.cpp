#include "scan/WorkDeques.h"

#include <QTest>

#include <atomic>
#include <thread>
#include <vector>

using namespace orvane;

namespace {

// An item of a tree of work: taking one adds its children.
struct Task {
    int id = 0;
    std::atomic<int> takes = 0;
};

} // namespace

class tst_WorkDeques : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyItemTakenOnce_data();
    void everyItemTakenOnce();
    void thiefTakesTheOldest();
    void loneItemGoesToAnIdleWorker();
};

void tst_WorkDeques::everyItemTakenOnce_data() {
    QTest::addColumn<int>("workers");
    QTest::addColumn<int>("fanOut"); // children of each task; 1 makes a chain
    QTest::newRow("1 worker") << 1 << 3;
    QTest::newRow("2 workers") << 2 << 3;
    QTest::newRow("8 workers, wide") << 8 << 3;
    QTest::newRow("8 workers, a chain") << 8 << 1;
}

void tst_WorkDeques::everyItemTakenOnce() {
    // The workers take and add tasks at once, sleep when they run dry and are woken for spare work;
    // when the last task is done, closing lets every one of them go.
    QFETCH(int, workers);
    QFETCH(int, fanOut);
    constexpr int Count = 30'000;
    std::vector<Task> tasks(Count);
    for (int i = 0; i < Count; ++i)
        tasks[std::size_t(i)].id = i;
    WorkDeques<Task> deques(workers);
    std::atomic<int> done = 0;
    deques.push(0, &tasks[0]);
    const auto work = [&](int worker) {
        while (Task* task = deques.take(worker)) {
            ++task->takes;
            for (int child = task->id * fanOut + 1; child <= task->id * fanOut + fanOut && child < Count;
                 ++child) {
                if (deques.push(worker, &tasks[std::size_t(child)]))
                    deques.wakeOne();
            }
            if (++done == Count)
                deques.close();
        }
    };
    std::vector<std::thread> threads;
    for (int worker = 1; worker < workers; ++worker)
        threads.emplace_back(work, worker);
    work(0);
    for (std::thread& thread : threads)
        thread.join();
    QCOMPARE(done.load(), Count);
    for (const Task& task : tasks)
        QCOMPARE(task.takes.load(), 1);
}

void tst_WorkDeques::thiefTakesTheOldest() {
    // The owner goes deep first (its newest); another worker takes from the other end.
    std::vector<Task> tasks(4);
    WorkDeques<Task> deques(2);
    QVERIFY(!deques.push(0, &tasks[0]));
    for (std::size_t i = 1; i < tasks.size(); ++i)
        QVERIFY(deques.push(0, &tasks[i]));
    // Half of the four: the two oldest, the newest of them first.
    QCOMPARE(deques.take(1), &tasks[1]);
    QCOMPARE(deques.take(1), &tasks[0]);
    QCOMPARE(deques.take(0), &tasks[3]);
    QCOMPARE(deques.take(0), &tasks[2]);
}

void tst_WorkDeques::loneItemGoesToAnIdleWorker() {
    // Not work to wake a sleeper for (its owner takes it next), but a worker without any takes it.
    Task task;
    WorkDeques<Task> deques(2);
    QVERIFY(!deques.push(0, &task));
    QCOMPARE(deques.take(1), &task);
    deques.close();
    QCOMPARE(deques.take(0), nullptr);
}

QTEST_GUILESS_MAIN(tst_WorkDeques)
#include "tst_WorkDeques.moc"
