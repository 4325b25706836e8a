#include "ParallelFileScanner.h"

#include "DirectoryContents.h"
#include "DirectoryListing.h"
#include "ForeignMounts.h"
#include "ScanContinuation.h"
#include "ScanEvent.h"
#include "SizeNotes.h"
#include "model/FilePath.h"
#include "model/FileTree.h"
#include "model/TreeWriter.h"

#include <QLocale>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace orvane {

namespace {

constexpr qint64 ProgressInterval = 200;
// Regular files a worker counts before adding them to the shared count.
constexpr qint64 FileTallyBatch = 16;
constexpr int DirectoryFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// Bytes asked of the kernel per listing call.
constexpr std::size_t ListingChunk = 32 * 1024;
// Directories waiting in the queue keep their descriptor, opened when they were found, up to this many;
// beyond it (a folder with thousands of subfolders) they are opened when taken, from their parent's.
constexpr int OpenQueueBudget = 512;

using DirectoryListing::systemErrorText;

// A directory that cannot be opened for this reason is kept, as a restricted one.
bool isPermissionError(int error) {
    return error == EACCES || error == EPERM;
}

// A directory between being found and being finished. It keeps its name, not its path: paths are
// rebuilt from the chain of parents where an event needs one.
struct Directory {
    Directory* parent = nullptr;
    QByteArray name;
    quint64 inode = 0;
    double modified = 0;
    // The place kept for its node among the parent's children.
    std::size_t place = 0;
    // Open from when it is found (or taken) until its listing is over and no queued subdirectory
    // still has to be opened from it; `fdUsers` counts those uses.
    int fd = -1;
    std::atomic<int> fdUsers = 0;
    // Its own listing plus the subdirectories not finished yet.
    std::atomic<int> unfinished = 1;
    int error = 0; // why the listing stopped early; the directory is then dropped
    DirectoryContents contents;
    std::vector<std::unique_ptr<Directory>> subdirectories;
    // Set once written; null for a dropped directory.
    FileNode* node = nullptr;

    ~Directory() {
        if (fd >= 0)
            close(fd);
    }
};

// Regular files one worker has counted and not yet added to the shared count: adding them a few at a
// time keeps the workers from taking the counter's cache line from each other on every file.
struct FileTally {
    qint64 files = 0;
    const char* lastFile = nullptr; // the name of the last of them, in the listing buffer
};

// One call of ParallelFileScanner::scan.
class ParallelScanPass final {
public:
    ParallelScanPass(const QByteArray& rootPath, const QLocale& locale, ScanContinuation& continuation)
        : m_start(std::chrono::steady_clock::now()), m_rootPath(rootPath),
          m_rootName(FilePath::lastComponent(rootPath)), m_locale(locale), m_continuation(continuation) {}

    ~ParallelScanPass();
    ParallelScanPass(const ParallelScanPass&) = delete;
    ParallelScanPass& operator=(const ParallelScanPass&) = delete;

    // Walks with `threads` workers until one of the ends and returns its event.
    ScanEvent run(int threads);

private:
    double elapsed() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    }
    ScanEvent unexpectedEnd() const {
        return {ScanEvent::Error{m_rootPath, QStringLiteral("Scan ended unexpectedly after ") +
                                                 QString::number(elapsed(), 'f', 2) + u's'}};
    }

    // The path of `directory`, rebuilt from its chain of parents, or of its entry `leaf`.
    QByteArray pathOf(const Directory& directory, QByteArrayView leaf = {}) const;
    void work();
    Directory* take();
    void enqueue(Directory* directory);
    // A worker's own: where it lists and what it has written.
    struct Worker {
        char* buffer;
        FileTally tally;
        TreeWriter writer;
    };
    void list(Directory& directory, Worker& worker);
    // Handles one listed entry of `directory`; false when the directory turns out unsearchable.
    bool visit(Directory& directory, const char* name, unsigned char type, quint64 inode, Worker& worker);
    // Adds the tally of files of `directory` to the shared count and reports progress when that
    // passes a multiple of 200.
    void addTally(const Directory& directory, FileTally& tally);
    void addSubdirectory(Directory& directory, const char* name, const DirectoryListing::Status& status,
                         TreeWriter& writer);
    // A folder where another file system is mounted: an empty folder, never opened.
    void addMountPoint(Directory& directory, QByteArrayView name, double modified, TreeWriter& writer);
    bool isOnBranch(const Directory& directory, quint64 inode) const;
    // The node of a directory that could not be opened, or nullptr when it is dropped.
    FileNode* openFailure(const Directory& directory, int error, TreeWriter& writer);
    void releaseFd(Directory& directory);
    // Ends one unit of `directory`'s work and finishes every directory up the branch that it completes.
    void complete(Directory* directory, TreeWriter& writer);
    void finish(Directory& directory, TreeWriter& writer);

    // Counts a link or a finished directory; regular files are counted where they report progress.
    void count();
    bool isCancelled();
    void stop();
    void send(ScanEvent&& event);

    const std::chrono::steady_clock::time_point m_start;
    const QByteArray& m_rootPath;
    const QByteArray m_rootName;
    const QLocale& m_locale;
    ScanContinuation& m_continuation;
    quint64 m_device = 0;
    ForeignMounts m_foreignMounts;
    DirectoryListing::SizeCounting m_sizeCounting = DirectoryListing::SizeCounting::Length;
    const std::shared_ptr<FileTree> m_tree = FileTree::create(m_rootPath);
    SizeNotes m_notes;
    std::unique_ptr<Directory> m_root;

    std::mutex m_queueMutex;
    std::condition_variable m_queueChanged;
    std::vector<Directory*> m_queue; // taken from the back: the walk goes deep first
    bool m_over = false;             // guarded by m_queueMutex
    std::atomic<int> m_queuedFds = 0;
    std::atomic<bool> m_stopping = false;

    std::mutex m_sendMutex;
    bool m_silenced = false;             // no event goes out once the walk is stopped; guarded by m_sendMutex
    qint64 m_lastProgress = 0;           // guarded by m_sendMutex
    std::atomic<qint64> m_itemCount = 0; // regular files, links and finished directories but the root

    // Set by whoever finishes the root; read after the workers are joined.
    bool m_rootFinished = false;
    double m_duration = 0;
};

ParallelScanPass::~ParallelScanPass() {
    // A cancelled walk leaves its open branches behind, of any depth: dismantled without recursion.
    std::vector<std::unique_ptr<Directory>> pending;
    if (m_root)
        pending.push_back(std::move(m_root));
    while (!pending.empty()) {
        const std::unique_ptr<Directory> directory = std::move(pending.back());
        pending.pop_back();
        for (std::unique_ptr<Directory>& subdirectory : directory->subdirectories)
            pending.push_back(std::move(subdirectory));
    }
}

ScanEvent ParallelScanPass::run(int threads) {
    if (m_rootPath.isEmpty())
        return {ScanEvent::Error{m_rootPath,
                                 QStringLiteral("Failed to open directory: ") + systemErrorText(ENOENT)}};
    if (m_continuation.isCancelled())
        return {ScanEvent::Cancelled{}};
    using Kind = DirectoryListing::Kind;
    DirectoryListing::Status status;
    const std::optional<Kind> kind = DirectoryListing::readStatus(AT_FDCWD, m_rootPath.constData(), status);
    if (!kind)
        return unexpectedEnd();
    // A root that is a file or a link is counted, but its node belongs to no tree.
    if (*kind == Kind::File || *kind == Kind::Symlink)
        count();
    if (*kind != Kind::Directory)
        return unexpectedEnd();
    m_device = status.device;
    m_tree->setDevice(m_device);
    m_foreignMounts = ForeignMounts::below(m_rootPath);
    m_sizeCounting = DirectoryListing::sizeCountingOf(m_rootPath.constData());
    m_root = std::make_unique<Directory>();
    m_root->name = m_rootName;
    m_root->inode = status.inode;
    m_root->modified = status.modified;
    m_queue.push_back(m_root.get());

    m_continuation.setCancelHandler([this] { stop(); });
    std::vector<std::thread> helpers;
    for (int i = 1; i < threads; ++i)
        helpers.emplace_back([this] { work(); });
    work();
    for (std::thread& helper : helpers)
        helper.join();
    m_continuation.setCancelHandler({});

    if (m_stopping)
        return {ScanEvent::Cancelled{}};
    if (!m_rootFinished || !m_root->node)
        return unexpectedEnd();
    return {ScanEvent::Completed{FileNodePtr(m_tree, m_root->node), m_rootPath, m_duration,
                                 m_itemCount.load(), m_notes.take()}};
}

QByteArray ParallelScanPass::pathOf(const Directory& directory, QByteArrayView leaf) const {
    std::vector<const Directory*> chain;
    qsizetype length = m_rootPath.size() + 1 + leaf.size();
    for (const Directory* level = &directory; level->parent; level = level->parent) {
        chain.push_back(level);
        length += level->name.size() + 1;
    }
    QByteArray path;
    path.reserve(length);
    path += m_rootPath;
    const auto append = [&](QByteArrayView name) {
        if (!path.endsWith('/'))
            path += '/';
        path += name;
    };
    for (auto level = chain.rbegin(); level != chain.rend(); ++level)
        append((*level)->name);
    if (!leaf.isEmpty())
        append(leaf);
    return path;
}

void ParallelScanPass::work() {
    const auto buffer = std::make_unique<std::uint64_t[]>(ListingChunk / sizeof(std::uint64_t));
    Worker worker{reinterpret_cast<char*>(buffer.get()), {}, TreeWriter(*m_tree)};
    while (Directory* directory = take())
        list(*directory, worker);
}

Directory* ParallelScanPass::take() {
    std::unique_lock lock(m_queueMutex);
    m_queueChanged.wait(lock, [this] { return m_over || !m_queue.empty(); });
    if (m_over)
        return nullptr;
    Directory* directory = m_queue.back();
    m_queue.pop_back();
    return directory;
}

void ParallelScanPass::enqueue(Directory* directory) {
    {
        const std::lock_guard lock(m_queueMutex);
        m_queue.push_back(directory);
    }
    m_queueChanged.notify_one();
}

void ParallelScanPass::list(Directory& directory, Worker& worker) {
    char* const buffer = worker.buffer;
    FileTally& tally = worker.tally;
    if (isCancelled())
        return;
    if (directory.fd >= 0) {
        m_queuedFds.fetch_sub(1, std::memory_order_relaxed);
    } else {
        Directory* parent = directory.parent;
        const int fd = openat(parent ? parent->fd : AT_FDCWD,
                              parent ? directory.name.constData() : m_rootPath.constData(), DirectoryFlags);
        const int error = errno;
        if (parent)
            releaseFd(*parent);
        if (fd < 0) {
            // One that vanished or is no folder any more is dropped when finished, as a failed listing is.
            if (isPermissionError(error))
                directory.node = openFailure(directory, error, worker.writer);
            else
                directory.error = error;
            complete(&directory, worker.writer);
            return;
        }
        directory.fd = fd;
    }
    directory.fdUsers.fetch_add(1, std::memory_order_relaxed);

    bool listed = false;
    while (!listed) {
        const ssize_t got = getdents64(directory.fd, buffer, ListingChunk);
        if (got <= 0) {
            if (got < 0)
                directory.error = errno;
            break;
        }
        for (ssize_t cursor = 0; cursor < got;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + cursor);
            cursor += entry->d_reclen;
            if (isCancelled()) {
                addTally(directory, tally);
                return;
            }
            if (!visit(directory, entry->d_name, entry->d_type, entry->d_ino, worker)) {
                directory.error = EACCES;
                listed = true;
                break;
            }
        }
        // Before the next listing call overwrites the name of the last file.
        addTally(directory, tally);
    }
    releaseFd(directory);
    // Its files are written now: the directory may wait long for its subdirectories.
    if (!directory.error)
        directory.contents.writeEntries(worker.writer, m_locale, &m_notes);
    complete(&directory, worker.writer);
}

bool ParallelScanPass::visit(Directory& directory, const char* name, unsigned char type, quint64 inode,
                             Worker& worker) {
    FileTally& tally = worker.tally;
    using Kind = DirectoryListing::Kind;
    if (m_foreignMounts.isMountPoint(directory.inode, name, type)) {
        // Its time would have to be read from the mounted file system.
        addMountPoint(directory, name, std::numeric_limits<double>::quiet_NaN(), worker.writer);
        return true;
    }
    DirectoryListing::Status status;
    switch (DirectoryListing::examine(directory.fd, name, type, inode, status)) {
    case Kind::Unsearchable:
        return false;
    case Kind::File:
        directory.contents.addFile(name, status.size, DirectoryListing::countedSize(status, m_sizeCounting),
                                   status.modified, DirectoryListing::linkedInode(status), status.inode);
        tally.lastFile = name;
        if (++tally.files == FileTallyBatch)
            addTally(directory, tally);
        break;
    case Kind::Symlink:
        directory.contents.addSymlink(name, status.inode);
        count();
        break;
    case Kind::Directory:
        addSubdirectory(directory, name, status, worker.writer);
        break;
    case Kind::Skipped:
        break;
    }
    return true;
}

void ParallelScanPass::addSubdirectory(Directory& directory, const char* name,
                                       const DirectoryListing::Status& status, TreeWriter& writer) {
    const double modified = status.modified;
    const QByteArrayView nameView(name, qsizetype(std::strlen(name)));
    // Another device: a mount made since the walk read the mount table.
    if (status.device != m_device) {
        addMountPoint(directory, nameView, modified, writer);
        return;
    }
    // The same directory further up the branch (a bind mount): walking it again would never end.
    if (status.isMountRoot && isOnBranch(directory, status.inode))
        return;
    auto subdirectory = std::make_unique<Directory>();
    subdirectory->parent = &directory;
    subdirectory->name = nameView.toByteArray();
    subdirectory->inode = status.inode;
    subdirectory->modified = modified;
    if (m_queuedFds.load(std::memory_order_relaxed) < OpenQueueBudget) {
        // Opened now, so that an unreadable directory is reported in listing order.
        subdirectory->fd = openat(directory.fd, name, DirectoryFlags);
        if (subdirectory->fd < 0) {
            if (FileNode* node = openFailure(*subdirectory, errno, writer)) {
                directory.contents.addDirectory(node);
                count();
            }
            return;
        }
        m_queuedFds.fetch_add(1, std::memory_order_relaxed);
    } else {
        directory.fdUsers.fetch_add(1, std::memory_order_relaxed);
    }
    subdirectory->place = directory.contents.reserveDirectory();
    directory.unfinished.fetch_add(1, std::memory_order_relaxed);
    Directory* queued = directory.subdirectories.emplace_back(std::move(subdirectory)).get();
    enqueue(queued);
}

void ParallelScanPass::addMountPoint(Directory& directory, QByteArrayView name, double modified,
                                     TreeWriter& writer) {
    // Opening it would trigger an automount.
    directory.contents.addDirectory(DirectoryContents().finish(writer, name, false, modified, m_locale));
    count();
}

void ParallelScanPass::addTally(const Directory& directory, FileTally& tally) {
    if (tally.files == 0)
        return;
    const qint64 before = m_itemCount.fetch_add(tally.files, std::memory_order_relaxed);
    const qint64 after = before + tally.files;
    tally.files = 0;
    // The batch passed at most one multiple; its last file stands for the file that completed it.
    const qint64 multiple = after / ProgressInterval * ProgressInterval;
    if (multiple <= before)
        return;
    const QByteArray path = pathOf(directory, tally.lastFile);
    const std::lock_guard lock(m_sendMutex);
    // Workers count at once: a lower count that comes late would turn the progress back.
    if (!m_silenced && multiple > m_lastProgress) {
        m_lastProgress = multiple;
        m_continuation.send({ScanEvent::Progress{multiple, path}});
    }
}

bool ParallelScanPass::isOnBranch(const Directory& directory, quint64 inode) const {
    for (const Directory* level = &directory; level; level = level->parent) {
        if (level->inode == inode)
            return true;
    }
    return false;
}

FileNode* ParallelScanPass::openFailure(const Directory& directory, int error, TreeWriter& writer) {
    if (!isPermissionError(error)) {
        send({ScanEvent::Error{pathOf(directory), systemErrorText(error)}});
        return nullptr;
    }
    send({ScanEvent::Error{pathOf(directory), QStringLiteral("Permission denied")}});
    return DirectoryContents().finish(writer, directory.name, true, directory.modified, m_locale, nullptr,
                                      directory.inode);
}

void ParallelScanPass::releaseFd(Directory& directory) {
    if (directory.fdUsers.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        close(directory.fd);
        directory.fd = -1;
    }
}

void ParallelScanPass::complete(Directory* directory, TreeWriter& writer) {
    // Iterative: finishing the last leaf of a deep chain finishes the whole chain.
    while (directory && directory->unfinished.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        finish(*directory, writer);
        directory = directory->parent;
    }
}

void ParallelScanPass::finish(Directory& directory, TreeWriter& writer) {
    if (!directory.node) {
        for (const std::unique_ptr<Directory>& subdirectory : directory.subdirectories)
            directory.contents.fillDirectory(subdirectory->place, subdirectory->node);
    }
    if (directory.error) {
        // Dropped together with everything collected for it.
        send({ScanEvent::Error{pathOf(directory), systemErrorText(directory.error)}});
        std::move(directory.contents).discard();
    } else if (!directory.node) {
        directory.node = std::move(directory.contents)
                             .finish(writer, directory.name, false, directory.modified, m_locale, &m_notes,
                                     directory.inode);
    }
    directory.subdirectories.clear();
    if (directory.parent) {
        // Held by its parent until that is finished: only its node is needed from now on.
        directory.name = QByteArray();
        if (directory.node)
            count();
        return;
    }
    m_duration = elapsed();
    m_rootFinished = true;
    {
        const std::lock_guard lock(m_queueMutex);
        m_over = true;
    }
    m_queueChanged.notify_all();
}

void ParallelScanPass::count() {
    m_itemCount.fetch_add(1, std::memory_order_relaxed);
}

bool ParallelScanPass::isCancelled() {
    if (m_stopping.load(std::memory_order_relaxed))
        return true;
    if (!m_continuation.isCancelled())
        return false;
    stop();
    return true;
}

void ParallelScanPass::stop() {
    {
        const std::lock_guard lock(m_sendMutex);
        m_silenced = true;
    }
    m_stopping = true;
    {
        const std::lock_guard lock(m_queueMutex);
        m_over = true;
    }
    m_queueChanged.notify_all();
}

void ParallelScanPass::send(ScanEvent&& event) {
    const std::lock_guard lock(m_sendMutex);
    if (!m_silenced)
        m_continuation.send(std::move(event));
}

} // namespace

ParallelFileScanner::ParallelFileScanner(int threads) : m_threads(std::max(threads, 1)) {}

int ParallelFileScanner::defaultThreadCount() {
    return std::max(8, 2 * int(std::thread::hardware_concurrency()));
}

void ParallelFileScanner::scan(const QByteArray& path, const QLocale& locale,
                               ScanContinuation& continuation) const {
    // The pass, with its descriptors, threads and unfinished directories, is gone before the last event
    // leaves.
    ScanEvent last = ParallelScanPass(path, locale, continuation).run(m_threads);
    continuation.send(std::move(last));
    continuation.finish();
}

} // namespace orvane
