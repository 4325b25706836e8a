#pragma once

#include "system/ClipboardService.h"

#include <QStringList>

namespace orvane::test {

// A clipboard that only remembers the texts put on it.
class FakeClipboard final : public ClipboardService {
public:
    void copyText(const QString& text) override { copied << text; }
    QStringList copied;
};

} // namespace orvane::test
