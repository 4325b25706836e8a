#pragma once

#include "system/FullDiskAccessChecker.h"

namespace orvane::test {

// An access probe that answers as told and counts the questions and the requests for the settings.
class FakeFullDiskAccess final : public FullDiskAccessChecker {
public:
    bool hasFullDiskAccess() const override {
        ++probes;
        return granted;
    }
    void openSystemSettings() override { ++settingsOpened; }

    bool granted = true;
    mutable int probes = 0;
    int settingsOpened = 0;
};

} // namespace orvane::test
