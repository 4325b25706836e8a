#pragma once

#include "system/TrashService.h"

namespace orvane {

// The freedesktop.org trash through GIO: the user's trash for files on the home file system, the
// volume's own .Trash-$uid elsewhere, with the .trashinfo record other trash clients read. A symbolic
// link is moved as the link. Where GIO cannot trash (tmpfs, for one) the call fails and nothing moves,
// and what already lies in a trash folder is left where it is. A failure carries GIO's own message.
class GioTrashService final : public TrashService {
public:
    Result moveToTrash(const QByteArray& path) override;
};

} // namespace orvane
