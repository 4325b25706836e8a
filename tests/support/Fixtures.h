#pragma once

#include <QByteArray>

#include <functional>
#include <optional>

namespace orvane::test {

// Building large fixture trees quickly and reading trees back independently of the code under test,
// all on raw byte paths.
namespace Fixtures {

// Creates `count` regular files named prefix + 0, 1, ... in the existing folder `folder`, file i of
// sizeOf(i) bytes (written). One open per file, relative to the folder's descriptor, so a million
// files take seconds. False on the first failure.
bool makeFiles(const QByteArray& folder, qint64 count, const std::function<qint64(qint64)>& sizeOf,
               const QByteArray& prefix = "f");

// Makes the open file `fd` `size` bytes long by writing them: it then occupies its length (a sparse
// file would count only what it occupies), and, unlike an allocation, costs no disk work on removal
// before the writes reach the disk. False when that fails.
bool fill(int fd, qint64 size);

// The bytes the regular files below `root` on the root's device count, without following links: each
// file's data once however many hard links reach it, the smaller of its length and what it occupies.
// What a scan of the settled tree must total.
// Nothing when a folder cannot be read. Not for trees that hold a bind mount of their own ancestor.
std::optional<quint64> regularFileBytes(const QByteArray& root);

// The contents of the file at `path`, or nothing when it cannot be read.
std::optional<QByteArray> readFile(const QByteArray& path);

// Creates or replaces the file at `path` (mode 0644) with `content`. False when that fails.
bool writeFile(const QByteArray& path, const QByteArray& content);

// Whether `path` lies on a tmpfs, where GIO refuses to trash.
bool isOnTmpfs(const QByteArray& path);

// Everything a restore must bring back of the object at `path`, as one text: kinds, permissions,
// link targets, file contents, recursively for folders, names in byte order. "missing" when there is
// nothing at `path`.
QByteArray snapshot(const QByteArray& path);

} // namespace Fixtures

} // namespace orvane::test
