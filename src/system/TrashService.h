#pragma once

#include <QByteArray>

namespace orvane {

// Moves file-system objects to the user's trash.
class TrashService {
public:
    virtual ~TrashService() = default;
    // Moves the object at `path` (raw bytes) to the trash; true when it was moved.
    virtual bool moveToTrash(const QByteArray& path) = 0;
};

} // namespace orvane
