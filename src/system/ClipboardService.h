#pragma once

#include <QString>

namespace orvane {

// Puts text on the desktop's clipboard, replacing what was there.
class ClipboardService {
public:
    virtual ~ClipboardService() = default;
    virtual void copyText(const QString& text) = 0;
};

} // namespace orvane
