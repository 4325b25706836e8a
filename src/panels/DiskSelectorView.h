#pragma once

#include "system/Volume.h"

#include <QList>
#include <QWidget>

class QGridLayout;
class QVBoxLayout;

namespace orvane {

class FullDiskAccessChecker;
class VolumeDetection;
class VolumeDetector;

// The start screen: a card per mounted volume that scans it when clicked, "Choose Folder..." to scan
// any folder, and a warning banner when the access probe says no, over the background its host gives.
// Volumes and the probe are read afresh every time the screen is shown: the probe at once, the volumes
// beside the main thread, the cards appearing as the mounts answer.
class DiskSelectorView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DiskSelectorView)

public:
    static constexpr int MinColumnWidth = 280;
    static constexpr int MaxColumnWidth = 400;
    static constexpr int RowSpacing = 12;
    static constexpr int GridTopPadding = 20;
    static constexpr int SidePadding = 24;

    DiskSelectorView(VolumeDetector& volumeDetector, FullDiskAccessChecker& fullDiskAccess,
                     QWidget* parent = nullptr);
    ~DiskSelectorView() override;

    // The volumes found for the last showing so far, in the detector's order; empty before the first.
    const QList<Volume>& volumes() const { return m_volumes; }
    // The probe's last answer; true until it has answered, so the banner never flashes.
    bool hasFDA() const { return m_hasFDA; }

    // Puts `background` behind the cards (the whole screen under the banner) and takes ownership; it
    // should let pointer events through to the cards.
    void setBackground(QWidget* background);
    // The controls in reading order: the banner's button, the volume cards, "Choose Folder...".
    QList<QWidget*> focusOrder() const;

Q_SIGNALS:
    void onScanVolume(const QByteArray& mountPoint);
    void onChooseFolder();
    // Open the system's settings page for file access.
    void onOpenSettings();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeBanner();
    QWidget* makeCardArea();
    void reload();
    void showVolumes();

    VolumeDetection* m_volumeDetection;
    FullDiskAccessChecker& m_fullDiskAccess;

    QList<Volume> m_volumes;
    bool m_hasFDA = true;

    QVBoxLayout* m_layout;
    QWidget* m_banner = nullptr;
    QWidget* m_bannerDivider = nullptr;
    QGridLayout* m_cardLayers = nullptr;
    QWidget* m_grid;
    QWidget* m_openSettings = nullptr;
    QWidget* m_chooseFolder = nullptr;
};

} // namespace orvane
