#pragma once

#include "system/PrivilegedScanLauncher.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <sys/mman.h>
#include <unistd.h>

#include <mutex>

namespace orvane::test {

// A launcher that starts nothing: each launch gives `stream` as the helper's output (read from a
// memory file) and ends as told, or is refused at once with `launchRefusal`. Records the folders.
class FakePrivilegedScanLauncher final : public PrivilegedScanLauncher {
public:
    Launch launch(const QByteArray& folder) override {
        const std::lock_guard lock(m_mutex);
        folders << folder;
        if (!launchRefusal.isEmpty())
            return {nullptr, launchRefusal};
        const int fd = memfd_create("fake-scan-helper", MFD_CLOEXEC);
        if (fd < 0 || write(fd, stream.constData(), std::size_t(stream.size())) != stream.size() ||
            lseek(fd, 0, SEEK_SET) != 0)
            return {nullptr, QStringLiteral("memfd failed")};
        return {std::make_unique<Process>(fd, ending), {}};
    }

    QList<QByteArray> folders;
    QString launchRefusal;
    QByteArray stream;
    PrivilegedScanProcess::Ending ending{{}, 0};

private:
    class Process final : public PrivilegedScanProcess {
    public:
        Process(int fd, Ending ending) : m_fd(fd), m_ending(std::move(ending)) {}
        ~Process() override {
            if (m_fd >= 0)
                close(m_fd);
        }
        int output() const override { return m_fd; }
        Ending finish() override {
            if (m_fd >= 0)
                close(m_fd);
            m_fd = -1;
            return m_ending;
        }

    private:
        int m_fd;
        Ending m_ending;
    };

    std::mutex m_mutex;
};

} // namespace orvane::test
