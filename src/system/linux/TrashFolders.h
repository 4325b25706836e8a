#pragma once

#include <QByteArray>

namespace orvane {

// Where the freedesktop.org trash keeps what it holds: the user's home trash, and a ".Trash" or
// ".Trash-<uid>" folder at the top folder of a file system. Moving anything from there to the trash
// again would make the trash move its own contents and orphan their records.
namespace TrashFolders {

// Whether the object at `path` (absolute, raw bytes) is a trash folder or lies inside one, the home
// trash being `homeTrash`. The folders above the object are resolved as the kernel resolves them,
// links among them included; the object itself, which may be a link, is not followed.
bool contains(const QByteArray& homeTrash, const QByteArray& path);

} // namespace TrashFolders

} // namespace orvane
