#pragma once

#include <QByteArray>
#include <QString>

namespace orvane {

// Moves file-system objects to the user's trash.
class TrashService {
public:
    // What became of one move: moved, or not, with the reason in the system's words.
    struct Result {
        bool isMoved = false;
        QString error;
    };

    virtual ~TrashService() = default;
    // Moves the object at `path` (raw bytes) to the trash.
    virtual Result moveToTrash(const QByteArray& path) = 0;
};

} // namespace orvane
