#pragma once

#include "system/ClipboardService.h"

namespace orvane {

// The application's clipboard: cleared, then given the text.
class QtClipboardService final : public ClipboardService {
public:
    void copyText(const QString& text) override;
};

} // namespace orvane
