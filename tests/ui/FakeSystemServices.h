/*
 * One object plays all five platform services, so a test sets the public fields to choose the
 * answers, hands out services() and later reads the same fields to see what was asked. The lists
 * keep the order of the calls and any repeats.
 */
#pragma once

#include "system/ClipboardService.h"
#include "system/FileManagerService.h"
#include "system/FullDiskAccessChecker.h"
#include "system/SystemServices.h"
#include "system/TrashService.h"
#include "system/VolumeDetector.h"

#include <QList>

namespace orvane::test {

// Platform services that touch nothing: they record what they were asked and answer as told.
class FakeSystemServices final : public TrashService,
                                 public FileManagerService,
                                 public ClipboardService,
                                 public VolumeDetector,
                                 public FullDiskAccessChecker {
public:
    // The path is recorded even when the answer is a refusal, so `trashed` holds requests rather
    // than successes. The flag is read on each call and may change between two of them.
    Result moveToTrash(const QByteArray& path) override {
        trashed << path;
        return {trashSucceeds, trashSucceeds ? QString() : QStringLiteral("Refused by the fake trash")};
    }
    void reveal(const QByteArray& path) override { revealed << path; }
    void copyText(const QString& text) override { copied << text; }
    QList<Volume> detectVolumes() override { return volumes; }
    bool hasFullDiskAccess() const override { return fullDiskAccess; }
    void openSystemSettings() override { ++settingsOpened; }

    SystemServices services() { return {*this, *this, *this, *this, *this}; }

    bool trashSucceeds = true;
    QList<QByteArray> trashed;
    QList<QByteArray> revealed;
    QList<QString> copied;
    QList<Volume> volumes;
    bool fullDiskAccess = true;
    int settingsOpened = 0;
};

} // namespace orvane::test
