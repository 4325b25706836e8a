#pragma once

#include <QByteArray>

namespace orvane {

// Shows a file-system object in the desktop's file manager. Fire and forget: nothing waits on it.
class FileManagerService {
public:
    virtual ~FileManagerService() = default;
    virtual void reveal(const QByteArray& path) = 0;
};

} // namespace orvane
