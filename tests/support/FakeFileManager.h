#pragma once

#include "system/FileManagerService.h"

#include <QByteArray>
#include <QList>

namespace orvane::test {

// A file manager that only remembers what it was asked to reveal.
class FakeFileManager final : public FileManagerService {
public:
    void reveal(const QByteArray& path) override { revealed << path; }
    QList<QByteArray> revealed;
};

} // namespace orvane::test
