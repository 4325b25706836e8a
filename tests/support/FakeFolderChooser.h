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
    std::optional<QByteArray> chooseScanFile(QWidget*) override {
        ++calls;
        return fileAnswer;
    }
    std::optional<QByteArray> chooseExportFile(QWidget*, const QString& suggestedName) override {
        ++calls;
        suggested = suggestedName;
        return fileAnswer;
    }

    std::optional<QByteArray> answer;
    // For the file choosers.
    std::optional<QByteArray> fileAnswer;
    QString suggested;
    int calls = 0;
};

} // namespace orvane::test
