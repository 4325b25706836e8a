#include "ParallelFileScanner.h"

#include "DirectoryContents.h"
#include "DirectoryListing.h"
#include "ForeignMounts.h"
#include "ScanContinuation.h"
#include "ScanEvent.h"
#include "ScanReporter.h"
#include "WorkDeques.h"
#include "model/FilePath.h"
#include "model/FileTree.h"
#include "model/HardLinkShards.h"
#include "model/ParallelTasks.h"
#include "model/TreeWriter.h"

#include <QLocale>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace orvane {

namespace {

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
    // Their names, in the listing buffer: the one that completes a progress interval is reported.
    std::array<const char*, FileTallyBatch> names{};
};

// One call of ParallelFileScanner::scan.
class ParallelScanPass final {
public:
    // Walks with up to `threads` workers, started as the tree turns out to have work for them.
    ParallelScanPass(const QByteArray& rootPath, const QLocale& locale, ScanContinuation& continuation,
                     int threads)
        : m_reporter(continuation), m_rootPath(rootPath), m_rootName(FilePath::lastComponent(rootPath)),
          m_locale(locale), m_continuation(continuation), m_threads(threads), m_work(threads),
          m_workerNotes(std::size_t(threads)) {}

    ~ParallelScanPass();
    ParallelScanPass(const ParallelScanPass&) = delete;
    ParallelScanPass& operator=(const ParallelScanPass&) = delete;

    // Walks until one of the ends and returns its event.
    ScanEvent run();

private:
    // The path of `directory`, rebuilt from its chain of parents, or of its entry `leaf`.
    QByteArray pathOf(const Directory& directory, QByteArrayView leaf = {}) const;
    // Reports an error about `directory`, with its place in the walk: workers meet errors in any order.
    void error(const Directory& directory, QString message);
    // A worker's own: where it lists, what it has written and noted, and its deque's number.
    struct Worker {
        int index;
        char* buffer;
        FileTally tally;
        TreeWriter writer;
        HardLinkShards& notes;
    };
    // Lists what the worker's deque and the others' hold until the walk is over. Running out of memory
    // stops the walk, which then ends with that error.
    void work(int index);
    void takeWork(int index);
    // Wakes a sleeping worker for work waiting in a deque, or starts one while there are fewer than
    // allowed.
    void offerHelp();
    void list(Directory& directory, Worker& worker);
    // Handles one listed entry of `directory`; false when the directory turns out unsearchable.
    bool visit(Directory& directory, const char* name, unsigned char type, quint64 inode, Worker& worker);
    // Adds the tally of files of `directory` to the shared count and reports progress when that
    // completes a progress interval.
    void addTally(const Directory& directory, FileTally& tally);
    void addSubdirectory(Directory& directory, const char* name, const DirectoryListing::Status& status,
                         Worker& worker);
    // A folder where another file system is mounted: an empty folder, never opened.
    void addMountPoint(Directory& directory, QByteArrayView name, double modified, TreeWriter& writer);
    bool isOnBranch(const Directory& directory, quint64 inode) const;
    // The node of a directory that could not be opened, or nullptr when it is dropped.
    FileNode* openFailure(const Directory& directory, int error, TreeWriter& writer);
    void releaseFd(Directory& directory);
    // Ends one unit of `directory`'s work and finishes every directory up the branch that it completes.
    void complete(Directory* directory, Worker& worker);
    void finish(Directory& directory, Worker& worker);

    // Counts a link or a finished directory; regular files are counted where they report progress.
    void count();
    bool isCancelled();
    void stop();

    ScanReporter m_reporter;
    const QByteArray& m_rootPath;
    const QByteArray m_rootName;
    const QLocale& m_locale;
    ScanContinuation& m_continuation;
    quint64 m_device = 0;
    ForeignMounts m_foreignMounts;
    DirectoryListing::SizeCounting m_sizeCounting = DirectoryListing::SizeCounting::Length;
    const std::shared_ptr<FileTree> m_tree = FileTree::create(m_rootPath);
    std::unique_ptr<Directory> m_root;

    const int m_threads;
    WorkDeques<Directory> m_work;
    // Each worker's notes, merged once the walk is over.
    std::vector<HardLinkShards> m_workerNotes;
    std::mutex m_helpersMutex;
    std::vector<std::thread> m_helpers; // guarded by m_helpersMutex
    bool m_helpersClosed = false;       // no more are started; guarded by m_helpersMutex
    std::atomic<int> m_started = 1;     // workers, the calling thread included; written under m_helpersMutex
    std::atomic<int> m_queuedFds = 0;
    std::atomic<bool> m_stopping = false;
    std::atomic<bool> m_outOfMemory = false;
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

ScanEvent ParallelScanPass::run() {
    if (m_rootPath.isEmpty())
        return ScanReporter::openFailure(m_rootPath, ENOENT);
    if (m_continuation.isCancelled())
        return {ScanEvent::Cancelled{}};
    using Kind = DirectoryListing::Kind;
    DirectoryListing::Status status;
    const std::optional<Kind> kind = DirectoryListing::readStatus(AT_FDCWD, m_rootPath.constData(), status);
    if (!kind)
        return m_reporter.unexpectedEnd(m_rootPath);
    // A root that is a file or a link is counted, but its node belongs to no tree.
    if (*kind == Kind::File || *kind == Kind::Symlink)
        count();
    if (*kind != Kind::Directory)
        return m_reporter.unexpectedEnd(m_rootPath);
    m_device = status.device;
    m_tree->setDevice(m_device);
    m_foreignMounts = ForeignMounts::below(m_rootPath);
    m_sizeCounting = DirectoryListing::sizeCountingOf(m_rootPath.constData());
    m_root = std::make_unique<Directory>();
    m_root->name = m_rootName;
    m_root->inode = status.inode;
    m_root->modified = status.modified;
    m_work.push(0, m_root.get());

    m_continuation.setCancelHandler([this] { stop(); });
    work(0);
    std::vector<std::thread> helpers;
    {
        const std::lock_guard lock(m_helpersMutex);
        m_helpersClosed = true;
        helpers = std::move(m_helpers);
    }
    for (std::thread& helper : helpers)
        helper.join();
    m_continuation.setCancelHandler({});
    HardLinkShards notes;
    for (HardLinkShards& workerNotes : m_workerNotes)
        notes.append(std::move(workerNotes));

    if (m_outOfMemory)
        return ScanReporter::outOfMemory(m_rootPath);
    if (m_stopping)
        return {ScanEvent::Cancelled{}};
    if (!m_rootFinished || !m_root->node)
        return m_reporter.unexpectedEnd(m_rootPath);
    return {ScanEvent::Completed{FileNodePtr(m_tree, m_root->node), m_rootPath, m_duration,
                                 m_itemCount.load(), std::move(notes)}};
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

void ParallelScanPass::work(int index) {
    try {
        takeWork(index);
    } catch (const std::bad_alloc&) {
        // Whatever the worker was in the middle of is left half done: the walk cannot finish.
        m_outOfMemory = true;
        stop();
    }
}

void ParallelScanPass::takeWork(int index) {
    // Not cleared: the kernel writes what is read, and a small folder leaves most pages untouched.
    const auto buffer = std::make_unique_for_overwrite<std::uint64_t[]>(ListingChunk / sizeof(std::uint64_t));
    Worker worker{index,
                  reinterpret_cast<char*>(buffer.get()),
                  {},
                  TreeWriter(*m_tree),
                  m_workerNotes[std::size_t(index)]};
    while (Directory* directory = m_work.take(index))
        list(*directory, worker);
}

void ParallelScanPass::offerHelp() {
    if (m_work.wakeOne() || m_started.load(std::memory_order_relaxed) == m_threads)
        return;
    const std::lock_guard lock(m_helpersMutex);
    const int index = m_started.load(std::memory_order_relaxed);
    if (m_helpersClosed || index == m_threads)
        return;
    try {
        m_helpers.emplace_back([this, index] { work(index); });
        m_started.store(index + 1, std::memory_order_relaxed);
    } catch (const std::system_error&) {
        // The walk goes on with the workers it has.
        m_helpersClosed = true;
    }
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
            complete(&directory, worker);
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
        directory.contents.writeEntries(worker.writer, m_locale, &worker.notes);
    complete(&directory, worker);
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
        tally.names[std::size_t(tally.files)] = name;
        if (++tally.files == FileTallyBatch)
            addTally(directory, tally);
        break;
    case Kind::Symlink:
        directory.contents.addSymlink(name, status.inode);
        count();
        break;
    case Kind::Directory:
        addSubdirectory(directory, name, status, worker);
        break;
    case Kind::Skipped:
        break;
    }
    return true;
}

void ParallelScanPass::addSubdirectory(Directory& directory, const char* name,
                                       const DirectoryListing::Status& status, Worker& worker) {
    TreeWriter& writer = worker.writer;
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
    // Its place first: an error about it tells where in the walk it lies.
    subdirectory->place = directory.contents.reserveDirectory();
    if (m_queuedFds.load(std::memory_order_relaxed) < OpenQueueBudget) {
        // Opened now, so that an unreadable directory is reported in listing order.
        subdirectory->fd = openat(directory.fd, name, DirectoryFlags);
        if (subdirectory->fd < 0) {
            FileNode* node = openFailure(*subdirectory, errno, writer);
            directory.contents.fillDirectory(subdirectory->place, node);
            if (node)
                count();
            return;
        }
        m_queuedFds.fetch_add(1, std::memory_order_relaxed);
    } else {
        directory.fdUsers.fetch_add(1, std::memory_order_relaxed);
    }
    directory.unfinished.fetch_add(1, std::memory_order_relaxed);
    Directory* queued = directory.subdirectories.emplace_back(std::move(subdirectory)).get();
    if (m_work.push(worker.index, queued))
        offerHelp();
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
    // The batch passed at most one mark, at its file number (mark - before).
    if (const qint64 mark = ScanReporter::progressMark(before, after))
        m_reporter.progress(mark, pathOf(directory, tally.names[std::size_t(mark - before - 1)]));
}

void ParallelScanPass::error(const Directory& directory, QString message) {
    std::vector<quint32> position;
    for (const Directory* level = &directory; level->parent; level = level->parent)
        position.push_back(quint32(level->place));
    std::reverse(position.begin(), position.end());
    m_reporter.error(pathOf(directory), std::move(message), std::move(position));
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
        this->error(directory, systemErrorText(error));
        return nullptr;
    }
    this->error(directory, ScanReporter::permissionDeniedText());
    return DirectoryContents().finish(writer, directory.name, true, directory.modified, m_locale, nullptr,
                                      directory.inode);
}

void ParallelScanPass::releaseFd(Directory& directory) {
    if (directory.fdUsers.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        close(directory.fd);
        directory.fd = -1;
    }
}

void ParallelScanPass::complete(Directory* directory, Worker& worker) {
    // Iterative: finishing the last leaf of a deep chain finishes the whole chain.
    while (directory && directory->unfinished.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        finish(*directory, worker);
        directory = directory->parent;
    }
}

void ParallelScanPass::finish(Directory& directory, Worker& worker) {
    if (!directory.node) {
        for (const std::unique_ptr<Directory>& subdirectory : directory.subdirectories)
            directory.contents.fillDirectory(subdirectory->place, subdirectory->node);
    }
    if (directory.error) {
        // Dropped together with everything collected for it.
        error(directory, systemErrorText(directory.error));
        std::move(directory.contents).discard();
    } else if (!directory.node) {
        directory.node = std::move(directory.contents)
                             .finish(worker.writer, directory.name, false, directory.modified, m_locale,
                                     &worker.notes, directory.inode);
    }
    directory.subdirectories.clear();
    if (directory.parent) {
        // Held by its parent until that is finished: only its node is needed from now on.
        directory.name = QByteArray();
        if (directory.node)
            count();
        return;
    }
    m_duration = m_reporter.elapsed();
    m_rootFinished = true;
    m_work.close();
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
    m_reporter.silence();
    m_stopping = true;
    m_work.close();
}

} // namespace

ParallelFileScanner::ParallelFileScanner(int threads) : m_threads(std::max(threads, 1)) {}

int ParallelFileScanner::defaultThreadCount() {
    return 2 * ParallelTasks::processorCount();
}

void ParallelFileScanner::scan(const QByteArray& path, const QLocale& locale,
                               ScanContinuation& continuation) const {
    // The pass, with its descriptors, threads and unfinished directories, is gone before the last event
    // leaves.
    ScanReporter::conclude(path, continuation,
                           [&] { return ParallelScanPass(path, locale, continuation, m_threads).run(); });
}

} // namespace orvane
