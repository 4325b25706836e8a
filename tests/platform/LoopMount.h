#pragma once

#include "Process.h"

#include <QByteArray>
#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace orvane::test {

// A small ext4 image file mounted through a loop device for the life of the object; needs root and a
// free loop device, so tests skip when isMounted() is false. `mkfsOptions` go to mkfs.ext4.
class LoopMount final {
public:
    LoopMount(const QByteArray& image, const QByteArray& mountPoint, const QStringList& mkfsOptions = {})
        : m_mountPoint(mountPoint) {
        const int fd = open(image.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            return;
        const bool sized = ftruncate(fd, 8 << 20) == 0;
        close(fd);
        m_isMounted = sized &&
                      runProcess(QStringLiteral("mkfs.ext4"), QStringList{"-q", "-F"} + mkfsOptions +
                                                                  QStringList{QFile::decodeName(image)})
                          .succeeded() &&
                      runProcess(QStringLiteral("mount"),
                                 {"-o", "loop", QFile::decodeName(image), QFile::decodeName(mountPoint)})
                          .succeeded();
    }
    ~LoopMount() {
        if (m_isMounted)
            runProcess(QStringLiteral("umount"), {QFile::decodeName(m_mountPoint)});
    }
    LoopMount(const LoopMount&) = delete;
    LoopMount& operator=(const LoopMount&) = delete;

    bool isMounted() const { return m_isMounted; }

private:
    QByteArray m_mountPoint;
    bool m_isMounted = false;
};

} // namespace orvane::test
