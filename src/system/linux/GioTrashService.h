#pragma once

#include "system/TrashService.h"

namespace orvane {

// The freedesktop.org trash in the folders and records GIO uses, trash-cli reads and restores from
// (a link moves as the link). The object is moved through its verified folder itself rather than by
// GIO, which would resolve the whole path again, links and all, when it moves; a move stands only
// once the object in the trash is the one meant and its record is on the disk, and is undone
// otherwise. What already lies in a trash folder is left where it is.
class GioTrashService final : public TrashService {
public:
    Result moveToTrash(const Item& item) override;
};

} // namespace orvane
