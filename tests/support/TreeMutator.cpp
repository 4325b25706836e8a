/*
 * Keeps a small set of paths changing from a background thread: each round draws a path and a kind
 * of change, tries it with file system calls, counts it if it worked and sleeps briefly. Attempts
 * may fail, since the path can be missing or of the wrong kind. The stop flag and the counter are
 * atomic because both sides use them while the thread runs; start() and stop() handle the thread
 * object without a lock, so call them from one thread.
 */
#include "TreeMutator.h"

#include "Fixtures.h"
#include "ScratchDir.h"

#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace orvane::test {

namespace {

// Names come from a small set, so that changes keep meeting what earlier changes left behind.
constexpr int NameCount = 6;
constexpr int MaxDepth = 3;

enum class Change { CreateFile, GrowFile, MakeFolder, Rename, Remove, RemoveTree, Count };

bool createFile(const QByteArray& path, qint64 size) {
    // Empties a file that already exists; a symbolic link, a folder or a missing parent makes it
    // fail.
    const int fd = open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool sized = Fixtures::fill(fd, size);
    close(fd);
    return sized;
}

bool growFile(const QByteArray& path, qint64 by) {
    const int fd = open(path.constData(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    // `by` must not exceed this buffer; run() asks for 1 to 4095 bytes.
    static const char bytes[4096] = {};
    const bool grown = write(fd, bytes, std::size_t(by)) == by;
    close(fd);
    return grown;
}

} // namespace

TreeMutator::TreeMutator(QList<QByteArray> folders, quint32 seed)
    : m_folders(std::move(folders)), m_seed(seed) {}

TreeMutator::~TreeMutator() {
    stop();
}

void TreeMutator::start() {
    // Assigning over a joinable std::thread would terminate the process.
    if (m_thread.joinable())
        return;
    m_stopRequested = false;
    m_thread = std::thread([this] { run(); });
}

void TreeMutator::stop() {
    m_stopRequested = true;
    if (m_thread.joinable())
        m_thread.join();
}

void TreeMutator::run() const {
    QRandomGenerator random(m_seed);
    // A path one to three levels below one of the folders.
    const auto pickPath = [&] {
        QByteArray path = m_folders.at(random.bounded(int(m_folders.size())));
        // Draws of 1, 4 and 2 below "/t" give depth 2 and the path "/t/n4/n2".
        const int depth = 1 + random.bounded(MaxDepth);
        for (int level = 0; level < depth; ++level)
            path += "/n" + QByteArray::number(random.bounded(NameCount));
        return path;
    };
    while (!m_stopRequested.load(std::memory_order_relaxed)) {
        const QByteArray path = pickPath();
        bool changed = false;
        // Count is the exclusive bound, so it must stay last in the enum and is never drawn.
        switch (Change(random.bounded(int(Change::Count)))) {
        case Change::CreateFile:
            changed = createFile(path, random.bounded(4096));
            break;
        case Change::GrowFile:
            changed = growFile(path, 1 + random.bounded(4095));
            break;
        case Change::MakeFolder:
            changed = mkdir(path.constData(), 0755) == 0;
            break;
        case Change::Rename:
            // Whole subtrees move as well; a folder cannot move into itself, which simply fails.
            changed = std::rename(path.constData(), pickPath().constData()) == 0;
            break;
        case Change::Remove:
            // unlink() refuses folders and rmdir() takes only empty ones, so a filled folder
            // survives this.
            changed = unlink(path.constData()) == 0 || rmdir(path.constData()) == 0;
            break;
        case Change::RemoveTree: {
            struct stat status {};
            // lstat() does not follow links, so a link to a folder is not taken for a tree.
            changed = lstat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode) &&
                      ScratchDir::removeTree(path);
            break;
        }
        case Change::Count:
            break;
        }
        if (changed)
            m_changes.fetch_add(1, std::memory_order_relaxed);
        // Leaves the processor to the scans most of the time.
        std::this_thread::sleep_for(std::chrono::microseconds(50 + random.bounded(150)));
    }
}

} // namespace orvane::test
