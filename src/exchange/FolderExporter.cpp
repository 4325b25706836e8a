#include "FolderExporter.h"

#include "ExportWriter.h"
#include "scan/DirectoryListing.h"
#include "scan/DirectoryWalk.h"
#include "scan/ParallelFileScanner.h"
#include "scan/ScanReporter.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace orvane {

namespace {

// A folder's listing that fits one block holds some hundred entries at most.
constexpr quint64 SmallFolderBytes = 4096;

constexpr int WritablePollMilliseconds = 100;
// Written out to the disk in steps of this as the export file grows (see ParallelExport::writeText).
constexpr qint64 WriteOutStep = 4 * 1024 * 1024;

// Whether a folder is worth a task of its own. Handing one over (a queued task, two wake-ups) costs
// more than listing a small folder without subfolders, which has two links (file systems that do not count
// subfolders give 1), so the task that meets such a folder walks it. Only where the work goes depends on it,
// never what is written.
bool isWorthATask(const DirectoryListing::Status& folder) {
    return folder.links != 2 || folder.size > SmallFolderBytes;
}

QString systemError() {
    return DirectoryListing::systemErrorText(errno);
}

// The output when it is a stream (a named pipe, a terminal, /dev/null, /dev/stdout): the export
// goes into it as it is, as into standard output, where replacing the name with a file would leave
// its reader waiting and, under /dev, change the system. Opened without waiting for a pipe's
// reader; written without waiting for one that stalls, so that a cancellation is always heard.
struct StreamOutput {
    int fd = -1; // -1: the output is a file, or not there yet, and is replaced as a whole
    QString refusal;

    static StreamOutput open(const QByteArray& outputPath) {
        const int fd = ::open(outputPath.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0 && errno == ENXIO)
            return {-1, QStringLiteral("The export file is a named pipe or a socket that no program reads "
                                       "from: start its reader first")};
        if (fd < 0)
            return {};
        struct stat status {};
        if (fstat(fd, &status) == 0 && (S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode)))
            return {fd, {}};
        ::close(fd);
        if (S_ISBLK(status.st_mode))
            return {-1, QStringLiteral("The export file is a disk: an export is never written over one")};
        return {};
    }
};

// The text of one subtree's export as one task writes it: pieces of text, with the subtrees that
// other tasks write between them.
struct Fragment {
    struct Part {
        QByteArray text;
        std::unique_ptr<Fragment> child;
    };
    std::vector<Part> parts; // the task's own until it is done
    bool isDone = false;     // guarded by ParallelExport::m_mutex
};

// A folder whose subtree one task walks and writes: the export's root, or a folder handed over open.
struct Task {
    Fragment* fragment = nullptr;
    DirectoryWalk::OpenFolder folder;
    bool isRoot = false;
};

// One export: workers take subtrees from a queue and write their text; a folder they meet becomes a
// task of its own while others wait for work, else they walk it themselves. The calling thread
// writes the fragments in the walk's order as they are done, so memory holds only what is written
// ahead of that order.
class ParallelExport final {
public:
    ParallelExport(const QByteArray& folder, int fd, const FolderExporter::Observer& observer, int threads)
        : m_folder(folder), m_fd(fd), m_observer(observer), m_threads(threads),
          m_sizeCounting(DirectoryListing::sizeCountingOf(folder.constData())) {}

    FolderExporter::Result run();

private:
    void work();
    void exportSubtree(Task task);
    // Whether a folder met by a walk is better given to another worker.
    bool isWorkWanted() const;
    void enqueue(Task task);
    void finishFragment(Fragment& fragment);
    // Writes the fragments in order; false when a write failed or the export stopped.
    bool writeInOrder(Fragment& root);
    bool writeText(QByteArrayView text);
    void stop(const QString& failure);
    bool isStopped() const;

    void report(const QByteArray& path, const QString& message);
    void countItem(bool isFile, const DirectoryWalk& walk);
    ExportWriter::Info fileInfo(const DirectoryWalk::Entry& entry) const;

    const QByteArray& m_folder;
    const int m_fd;
    const FolderExporter::Observer& m_observer;
    const int m_threads;
    const DirectoryListing::SizeCounting m_sizeCounting;
    quint64 m_rootDevice = 0; // written by the root's task before it hands out any other

    std::mutex m_mutex;
    // Tells the workers of tasks and of the end, and the writing thread of fragments done.
    std::condition_variable m_workChanged;
    std::condition_variable m_fragmentsChanged;
    std::deque<Task> m_queue;
    // Workers waiting for a task, and tasks waiting for a worker: written under m_mutex, read without
    // it by walks that ask whether to hand a folder over.
    std::atomic<int> m_idle = 0;
    std::atomic<int> m_queued = 0;
    // Cancelled, or a write failed: the workers give up.
    std::atomic<bool> m_isStopped = false;
    bool m_isOver = false; // no task is left: the workers end
    int m_running = 0;     // tasks queued or being walked
    QString m_failure;
    bool m_isRootWritten = false;
    qint64 m_unsentBytes = 0; // written since the last step was sent to the disk

    std::mutex m_reportMutex; // the observer hears from one thread at a time
    std::atomic<qint64> m_itemCount = 0;
};

FolderExporter::Result ParallelExport::run() {
    FolderExporter::Result result;
    if (m_folder.isEmpty()) {
        result.error = ScanReporter::openFailureText(ENOENT);
        return result;
    }
    std::vector<std::thread> workers;
    workers.reserve(std::size_t(m_threads));
    try {
        for (int i = 0; i < m_threads; ++i)
            workers.emplace_back([this] { work(); });
    } catch (const std::system_error& failure) {
        // The export goes on with the workers there are; without any, nothing would walk.
        if (workers.empty()) {
            result.error = QStringLiteral("The export could not start a thread: ") +
                           DirectoryListing::systemErrorText(failure.code().value());
            return result;
        }
    }
    Fragment root;
    enqueue({&root, {}, true});
    const bool isWritten =
        writeText(ExportWriter::header("orvane", ORVANE_VERSION, qint64(std::time(nullptr)))) &&
        writeInOrder(root) && writeText(ExportWriter::footer());
    if (!isWritten)
        stop(QStringLiteral("The export could not be written: ") + systemError());
    for (std::thread& worker : workers)
        worker.join();
    result.itemCount = m_itemCount;
    const std::lock_guard lock(m_mutex);
    result.isCancelled = m_isStopped && m_failure.isEmpty();
    result.isComplete = isWritten && !m_isStopped && m_isRootWritten;
    if (!result.isComplete)
        result.error = result.isCancelled    ? QStringLiteral("The export was cancelled")
                       : m_failure.isEmpty() ? QStringLiteral("Not a folder")
                                             : m_failure;
    return result;
}

void ParallelExport::work() {
    std::unique_lock lock(m_mutex);
    while (true) {
        ++m_idle;
        m_workChanged.wait(lock, [this] { return !m_queue.empty() || m_isOver || m_isStopped; });
        --m_idle;
        if (m_queue.empty())
            return;
        Task task = std::move(m_queue.front());
        m_queue.pop_front();
        --m_queued;
        lock.unlock();
        exportSubtree(std::move(task));
        lock.lock();
        if (--m_running == 0) {
            m_isOver = true;
            m_workChanged.notify_all();
        }
    }
}

void ParallelExport::enqueue(Task task) {
    const std::lock_guard lock(m_mutex);
    ++m_running;
    m_queue.push_back(std::move(task));
    ++m_queued;
    m_workChanged.notify_one();
}

bool ParallelExport::isWorkWanted() const {
    return m_queued.load(std::memory_order_relaxed) < m_idle.load(std::memory_order_relaxed);
}

void ParallelExport::finishFragment(Fragment& fragment) {
    const std::lock_guard lock(m_mutex);
    fragment.isDone = true;
    m_fragmentsChanged.notify_one();
}

void ParallelExport::stop(const QString& failure) {
    const std::lock_guard lock(m_mutex);
    if (!m_isStopped && m_failure.isEmpty())
        m_failure = failure;
    m_isStopped = true;
    m_workChanged.notify_all();
    m_fragmentsChanged.notify_one();
}

bool ParallelExport::isStopped() const {
    return m_isStopped || (m_observer.isCancelled && m_observer.isCancelled());
}

void ParallelExport::report(const QByteArray& path, const QString& message) {
    if (!m_observer.onError)
        return;
    const std::lock_guard lock(m_reportMutex);
    m_observer.onError(path, message);
}

void ParallelExport::countItem(bool isFile, const DirectoryWalk& walk) {
    const qint64 count = m_itemCount.fetch_add(1, std::memory_order_relaxed) + 1;
    if (isFile && ScanReporter::isProgressMark(count) && m_observer.onProgress) {
        const std::lock_guard lock(m_reportMutex);
        m_observer.onProgress(count, walk.path());
    }
}

void ParallelExport::exportSubtree(Task task) {
    using Kind = DirectoryWalk::Kind;
    DirectoryWalk walk = task.isRoot ? DirectoryWalk(m_folder) : DirectoryWalk(std::move(task.folder));
    ExportWriter writer;
    Fragment& fragment = *task.fragment;
    // For each folder the walk is in: whether its end is written elsewhere (another file system's
    // mount point, written as one entry, or a folder handed to another task).
    std::vector<bool> open;
    bool isSubtreeWritten = false;
    while (!isSubtreeWritten) {
        const DirectoryWalk::Entry* entry = walk.next();
        if (!entry)
            break;
        if (isStopped()) {
            stop({});
            break;
        }
        ExportWriter::Info info;
        info.name = open.empty() && task.isRoot ? QByteArrayView(m_folder) : entry->name;
        info.modified = entry->status.modified;
        switch (entry->kind) {
        case Kind::DirectoryEntered:
            if (open.empty()) {
                if (task.isRoot) {
                    m_rootDevice = entry->status.device;
                    info.device = m_rootDevice;
                }
                writer.openFolder(info);
                open.push_back(false);
            } else if (entry->status.device != m_rootDevice) {
                // The walk enters another file system's mount point and leaves it at once.
                info.isOtherFileSystem = true;
                writer.addEntry(info);
                open.push_back(true);
            } else if (isWorthATask(entry->status) && isWorkWanted()) {
                writer.skipEntry();
                auto child = std::make_unique<Fragment>();
                Fragment* childFragment = child.get();
                fragment.parts.push_back({writer.takeText(), std::move(child)});
                enqueue({childFragment, walk.handOver(), false});
                open.push_back(true);
            } else {
                writer.openFolder(info);
                open.push_back(false);
            }
            break;
        case Kind::DirectoryUnreadable:
            report(walk.path(), ScanReporter::permissionDeniedText());
            info.hasReadError = true;
            writer.openFolder(info);
            writer.closeFolder();
            if (open.empty())
                isSubtreeWritten = true;
            else
                countItem(false, walk);
            break;
        case Kind::DirectoryFailed:
            // What was listed is written already; the folder ends there.
            report(walk.path(), DirectoryListing::systemErrorText(entry->error));
            [[fallthrough]];
        case Kind::DirectoryLeft:
            if (!open.back())
                writer.closeFolder();
            open.pop_back();
            if (open.empty())
                isSubtreeWritten = true;
            else
                countItem(false, walk);
            break;
        case Kind::Error:
            report(walk.path(), DirectoryListing::systemErrorText(entry->error));
            info.hasReadError = true;
            if (!open.empty())
                writer.addEntry(info);
            break;
        case Kind::Symlink:
            info.isNotRegular = true;
            info.modified.reset();
            if (!open.empty())
                writer.addEntry(info);
            countItem(false, walk);
            break;
        case Kind::File:
            if (!open.empty())
                writer.addEntry(fileInfo(*entry));
            countItem(true, walk);
            break;
        }
    }
    if (task.isRoot) {
        const std::lock_guard lock(m_mutex);
        m_isRootWritten = isSubtreeWritten;
    }
    // A stopped walk leaves its folders open: the export is not written then.
    fragment.parts.push_back({writer.takeText(), nullptr});
    finishFragment(fragment);
}

bool ParallelExport::writeInOrder(Fragment& root) {
    // Each fragment with the next of its parts to write.
    std::vector<std::pair<Fragment*, std::size_t>> pending{{&root, 0}};
    while (!pending.empty()) {
        auto& [fragment, next] = pending.back();
        {
            std::unique_lock lock(m_mutex);
            m_fragmentsChanged.wait(lock, [&] { return fragment->isDone || m_isStopped; });
            if (!fragment->isDone)
                return false;
        }
        if (next == fragment->parts.size()) {
            pending.pop_back();
            // The written subtree's text goes now.
            if (!pending.empty())
                pending.back().first->parts[pending.back().second - 1].child.reset();
            continue;
        }
        Fragment::Part& part = fragment->parts[next++];
        if (!writeText(part.text))
            return false;
        part.text = QByteArray();
        if (part.child)
            pending.emplace_back(part.child.get(), 0);
    }
    return true;
}

bool ParallelExport::writeText(QByteArrayView text) {
    const char* data = text.data();
    qsizetype left = text.size();
    while (left > 0) {
        const ssize_t written = ::write(m_fd, data, std::size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && errno == EAGAIN) {
            if (isStopped()) {
                stop({});
                return false;
            }
            pollfd writable{m_fd, POLLOUT, 0};
            poll(&writable, 1, WritablePollMilliseconds);
            continue;
        }
        if (written < 0)
            return false;
        data += written;
        left -= written;
        m_unsentBytes += written;
    }
    // Sends what a file holds to the disk as it grows, while the workers walk: putting a large export in
    // place over an older one would otherwise wait for all of it to be given blocks. Streams and pipes
    // refuse this, harmlessly.
    if (m_unsentBytes >= WriteOutStep) {
        sync_file_range(m_fd, 0, 0, SYNC_FILE_RANGE_WRITE);
        m_unsentBytes = 0;
    }
    return true;
}

ExportWriter::Info ParallelExport::fileInfo(const DirectoryWalk::Entry& entry) const {
    const DirectoryListing::Status& status = entry.status;
    ExportWriter::Info info;
    info.name = entry.name;
    info.apparentSize = status.size;
    // Where block counts are made up, what a file occupies is unknown: a scan counts its length. A
    // pseudo file system's files occupy nothing, whatever length they show.
    if (m_sizeCounting == DirectoryListing::SizeCounting::Occupied)
        info.diskSize = status.allocated;
    else if (m_sizeCounting == DirectoryListing::SizeCounting::Nothing)
        info.diskSize = 0;
    if (status.links > 1) {
        info.inode = status.inode;
        info.links = status.links;
    }
    info.modified = status.modified;
    return info;
}

} // namespace

FolderExporter::Result FolderExporter::write(const QByteArray& folder, int fd, const Observer& observer) {
    return ParallelExport(folder, fd, observer, ParallelFileScanner::defaultThreadCount()).run();
}

FolderExporter::Result FolderExporter::writeFile(const QByteArray& folder, const QByteArray& outputPath,
                                                 const Observer& observer) {
    if (outputPath == "-")
        return write(folder, STDOUT_FILENO, observer);
    const StreamOutput stream = StreamOutput::open(outputPath);
    if (!stream.refusal.isEmpty()) {
        Result result;
        result.error = stream.refusal;
        return result;
    }
    if (stream.fd >= 0) {
        Result result = write(folder, stream.fd, observer);
        ::close(stream.fd);
        return result;
    }
    // A new file beside the output: renaming it over the output replaces the output itself, a
    // symbolic link too, and never writes through one.
    QByteArray temporary = outputPath + ".XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        Result result;
        result.error = QStringLiteral("The export file could not be created: ") + systemError();
        return result;
    }
    fchmod(fd, 0644);
    Result result = write(folder, fd, observer);
    if (result.isComplete && ::close(fd) != 0) {
        result.isComplete = false;
        result.error = QStringLiteral("The export could not be written: ") + systemError();
    } else if (!result.isComplete) {
        ::close(fd);
    }
    if (result.isComplete && ::rename(temporary.constData(), outputPath.constData()) != 0) {
        result.isComplete = false;
        result.error = QStringLiteral("The export file could not be put in place: ") + systemError();
    }
    if (!result.isComplete)
        ::unlink(temporary.constData());
    return result;
}

} // namespace orvane
