#pragma once

#include "system/FullDiskAccessChecker.h"

namespace orvane {

// Linux keeps nothing from an ordinary process behind a privacy grant, so there is nothing to probe
// by default and access counts as granted; there is no settings page to open. A list of probe paths,
// when given, is checked with the any-one-readable rule against the real file system.
class LinuxFullDiskAccessChecker final : public FullDiskAccessChecker {
public:
    explicit LinuxFullDiskAccessChecker(QList<QByteArray> probePaths = {});

    bool hasFullDiskAccess() const override;
    void openSystemSettings() override;

private:
    QList<QByteArray> m_probePaths;
};

} // namespace orvane
