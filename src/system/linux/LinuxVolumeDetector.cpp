#include <gio/gunixmounts.h>

#include "LinuxVolumeDetector.h"

#include "BlockDevices.h"
#include "MountFilter.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace orvane {

namespace {

// How long a detection waits for the mounts to answer.
constexpr int AnswerDeadlineMs = 2000;

QList<MountRow> readMountTable() {
    QList<MountRow> rows;
    GList* entries = g_unix_mounts_get(nullptr);
    for (GList* item = entries; item; item = item->next) {
        auto* entry = static_cast<GUnixMountEntry*>(item->data);
        MountRow row;
        row.devicePath = g_unix_mount_get_device_path(entry);
        row.mountPoint = g_unix_mount_get_mount_path(entry);
        row.fsType = g_unix_mount_get_fs_type(entry);
        rows.append(row);
    }
    g_list_free_full(entries, reinterpret_cast<GDestroyNotify>(g_unix_mount_free));
    return rows;
}

// Fills in what stat, statvfs, udev and sysfs say about the mount.
void probe(MountRow& row, const QHash<QByteArray, QByteArray>& labels) {
    struct stat mountStat {};
    if (stat(row.mountPoint.constData(), &mountStat) != 0)
        return;
    row.isDirectory = S_ISDIR(mountStat.st_mode);
    row.fileSystemId = mountStat.st_dev;

    struct statvfs fs {};
    if (statvfs(row.mountPoint.constData(), &fs) == 0) {
        row.totalBytes = quint64(fs.f_blocks) * fs.f_frsize;
        row.availableBytes = quint64(fs.f_bavail) * fs.f_frsize;
        row.freeBytes = quint64(fs.f_bfree) * fs.f_frsize;
    }

    row.label = labels.value(BlockDevices::canonicalPath(row.devicePath));

    // The block device behind the mount; file systems without one (btrfs subvolumes, tmpfs) show an
    // anonymous st_dev that sysfs does not know. Sources like "tmpfs" are names, not paths.
    struct stat deviceStat {};
    const bool isBlockDevice = row.devicePath.startsWith('/') &&
                               stat(row.devicePath.constData(), &deviceStat) == 0 &&
                               S_ISBLK(deviceStat.st_mode);
    const dev_t device = isBlockDevice ? deviceStat.st_rdev : mountStat.st_dev;
    row.isRemovable = BlockDevices::isRemovable(major(device), minor(device));
}

} // namespace

QList<Volume> LinuxVolumeDetector::detectVolumes(const Progress& progress) {
    const QHash<QByteArray, QByteArray> labels = BlockDevices::labelsByDevice();
    QList<MountRow> rows = readMountTable();
    rows.removeIf([](const MountRow& row) { return !MountFilter::isCandidate(row); });

    // Every mount is probed on a thread of its own, which a mount that does not answer keeps for as long
    // as it likes: nobody waits for it past the deadline, and it owns what it touches.
    struct Answers {
        std::mutex mutex;
        std::condition_variable changed;
        std::vector<std::optional<MountRow>> rows;
    };
    const auto answers = std::make_shared<Answers>();
    answers->rows.resize(std::size_t(rows.size()));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        std::thread([answers, i, row = rows[i], labels]() mutable {
            probe(row, labels);
            const std::lock_guard lock(answers->mutex);
            answers->rows[std::size_t(i)] = std::move(row);
            answers->changed.notify_all();
        }).detach();
    }

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(AnswerDeadlineMs);
    const auto answeredCount = [&] {
        return std::size_t(std::count_if(answers->rows.begin(), answers->rows.end(),
                                         [](const std::optional<MountRow>& row) { return row.has_value(); }));
    };
    std::unique_lock lock(answers->mutex);
    std::size_t reported = 0;
    while (true) {
        const std::size_t answered = answeredCount();
        QList<MountRow> probed;
        for (const std::optional<MountRow>& row : answers->rows) {
            if (row)
                probed.append(*row);
        }
        if (answered == answers->rows.size())
            return MountFilter::toVolumes(probed);
        if (progress && answered > reported) {
            reported = answered;
            lock.unlock();
            progress(MountFilter::toVolumes(probed));
            lock.lock();
            continue;
        }
        // Past the deadline, the mounts that have not answered are left out.
        if (!answers->changed.wait_until(lock, deadline, [&] { return answeredCount() > answered; }))
            return MountFilter::toVolumes(probed);
    }
}

} // namespace orvane
