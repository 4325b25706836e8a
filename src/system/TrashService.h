#pragma once

#include "FileIdentity.h"

#include <QByteArray>
#include <QString>

namespace orvane {

// Moves file-system objects to the user's trash. Called beside the main thread: a move may wait on a
// file system for as long as that takes.
class TrashService {
public:
    // One object to move, named so that nothing but that object can be moved: a folder reached as the
    // system resolves its path (the scan's root), the object's path below it (raw bytes), which is
    // followed without following any link, and what the object must be when it is reached.
    struct Item {
        QByteArray anchor;
        QByteArray below;
        FileIdentity identity;
        // The whole path, as the trash records it.
        QByteArray path() const { return anchor.endsWith('/') ? anchor + below : anchor + '/' + below; }
    };
    // What became of one move: moved, or not, with the reason.
    struct Result {
        bool isMoved = false;
        QString error;
    };

    virtual ~TrashService() = default;
    virtual Result moveToTrash(const Item& item) = 0;
};

} // namespace orvane
