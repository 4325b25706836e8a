#pragma once

#include "app/FolderChooser.h"

namespace orvane::test {

// A folder chooser that answers as told and counts how often it was asked.
class FakeFolderChooser final : public FolderChooser {
public:
    std::optional<QByteArray> chooseFolder(QWidget*) override {
        ++calls;
        return answer;
    }

    std::optional<QByteArray> answer;
    int calls = 0;
};

} // namespace orvane::test
