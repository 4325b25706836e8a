#pragma once

#include <QByteArray>
#include <QList>

#include <atomic>
#include <thread>

namespace orvane::test {

// Keeps changing the trees below some folders from a thread of its own until it is stopped, for scans
// of a tree that never settles.
class TreeMutator final {
public:
    // Creates, grows, renames and deletes files and folders below `folders` (never the folders
    // themselves) at random from `seed`, pausing a fraction of a millisecond after each change.
    TreeMutator(QList<QByteArray> folders, quint32 seed);
    // Stops the thread if it still runs.
    ~TreeMutator();
    TreeMutator(const TreeMutator&) = delete;
    TreeMutator& operator=(const TreeMutator&) = delete;

    void start();
    // Waits for the thread to end; from then on the trees stay as they are.
    void stop();
    // Changes that took effect so far.
    qint64 changeCount() const { return m_changes.load(std::memory_order_relaxed); }

private:
    void run() const;

    const QList<QByteArray> m_folders;
    const quint32 m_seed;
    std::atomic<bool> m_stopRequested = false;
    mutable std::atomic<qint64> m_changes = 0;
    std::thread m_thread;
};

} // namespace orvane::test
