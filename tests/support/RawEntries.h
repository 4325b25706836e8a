#pragma once

#include "Fixtures.h"

#include <QByteArray>
#include <QList>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace orvane::test {

// Fixture entries named by raw bytes (QDir would mangle names that are not UTF-8), and the order in
// which the file system lists a directory, which decides what a scan keeps.

// The names in `directory` as readdir lists them, without "." and "..".
inline QList<QByteArray> listing(const QByteArray& directory) {
    QList<QByteArray> names;
    DIR* dir = opendir(directory.constData());
    if (!dir)
        return names;
    while (const dirent* entry = readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(name);
    }
    closedir(dir);
    return names;
}

// The threads of this process, as /proc lists them.
inline int threadCount() {
    return int(listing("/proc/self/task").size());
}

// Creates (or empties) a regular file at `path` of `size` written bytes (see Fixtures::fill).
inline bool writeFile(const QByteArray& path, qint64 size) {
    const int fd = open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool sized = Fixtures::fill(fd, size);
    close(fd);
    return sized;
}

} // namespace orvane::test
