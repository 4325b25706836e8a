#include "VerifiedItem.h"

#include <QByteArrayList>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace orvane {

namespace {

QString failureText(int error) {
    return QStringLiteral("Unable to trash file: ") + QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

QString VerifiedItem::changedText() {
    return QStringLiteral("No longer what was collected");
}

VerifiedItem::VerifiedItem(const TrashService::Item& item) : m_identity(item.identity) {
    // A NUL would cut the anchor short, and only an absolute one names the same folder from anywhere.
    if (!item.anchor.startsWith('/') || item.anchor.contains('\0') || item.below.contains('\0')) {
        m_error = QStringLiteral("Not an absolute path");
        return;
    }
    QByteArrayList names = item.below.split('/');
    names.removeAll(QByteArray());
    // Names of a scanned tree are never these; a path that holds them was not made from one.
    if (names.isEmpty() || names.contains(".") || names.contains("..")) {
        m_error = changedText();
        return;
    }
    m_name = names.takeLast();
    m_folderFd = open(item.anchor.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    for (const QByteArray& name : std::as_const(names)) {
        if (m_folderFd < 0)
            break;
        const int next = openat(m_folderFd, name.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        close(m_folderFd);
        m_folderFd = next;
    }
    if (m_folderFd < 0) {
        // A link (ELOOP) or a file (ENOTDIR) where a folder was: the path now leads elsewhere.
        m_error = errno == ELOOP || errno == ENOTDIR ? changedText() : failureText(errno);
        return;
    }
    if (!isAt(m_folderFd, m_name))
        m_error = errno == ENOENT || errno == EACCES ? failureText(errno) : changedText();
}

VerifiedItem::~VerifiedItem() {
    if (m_folderFd >= 0)
        close(m_folderFd);
}

bool VerifiedItem::isAt(int folderFd, const QByteArray& name) const {
    struct stat status {};
    errno = 0;
    return fstatat(folderFd, name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
           FileIdentity{quint64(status.st_dev), quint64(status.st_ino)} == m_identity;
}

} // namespace orvane
