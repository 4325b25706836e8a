#pragma once

#include "system/TrashService.h"

namespace orvane {

// The freedesktop.org trash through GIO (a link moves as the link), failing with GIO's message where it
// cannot trash, such as on tmpfs; what already lies in a trash folder is left where it is.
class GioTrashService final : public TrashService {
public:
    Result moveToTrash(const QByteArray& path) override;
};

} // namespace orvane
