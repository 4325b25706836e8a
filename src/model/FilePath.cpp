/*
 * Splits and joins paths as raw bytes, without consulting the file system. One trailing slash is
 * ignored when splitting, so "/home/user/" gives "user" and "/home".
 */
#include "FilePath.h"

namespace orvane::FilePath {

namespace {

QByteArrayView withoutTrailingSlash(QByteArrayView path) {
    return path.endsWith('/') ? path.chopped(1) : path;
}

} // namespace

QByteArray lastComponent(QByteArrayView path) {
    if (path == "/")
        return "/";
    const QByteArrayView trimmed = withoutTrailingSlash(path);
    // Without a slash, lastIndexOf() returns -1 and the whole path is taken.
    return trimmed.sliced(trimmed.lastIndexOf('/') + 1).toByteArray();
}

QByteArray parentPath(QByteArrayView path) {
    const QByteArrayView trimmed = withoutTrailingSlash(path);
    const qsizetype slash = trimmed.lastIndexOf('/');
    // Covers both "/a" and a bare "a".
    if (slash <= 0)
        return "/";
    return trimmed.first(slash).toByteArray();
}

QByteArray rootForm(QByteArrayView path) {
    // "/" becomes empty here.
    return withoutTrailingSlash(path).toByteArray();
}

QByteArray join(QByteArrayView directory, QByteArrayView name) {
    QByteArray path;
    path.reserve(directory.size() + 1 + name.size());
    path.append(directory);
    if (!directory.endsWith('/'))
        path.append('/');
    path.append(name);
    return path;
}

} // namespace orvane::FilePath
