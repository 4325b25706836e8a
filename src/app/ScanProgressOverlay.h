#pragma once

#include "scan/ScanCoordinator.h"

#include <QWidget>

#include <optional>

class QLabel;
class QVariantAnimation;

namespace orvane {

// The screen shown while a scan runs: a note on scan duration, a ring whose arc turns clockwise once a
// second while the screen is shown, the title, and, once progress is known, the items scanned (with
// the elapsed time and the rate past the first second) and the path being visited. It only displays.
class ScanProgressOverlay final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScanProgressOverlay)

public:
    using ScanProgress = ScanCoordinator::ScanProgress;

    explicit ScanProgressOverlay(QWidget* parent = nullptr);

    void setProgress(const std::optional<ScanProgress>& progress);
    // While an export file is read, the title says so ("Reading..." for "Scanning...").
    void setReadingFile(bool isReadingFile);

    // The spin's current turn in degrees, clockwise from the top (0 to 360); true while it turns.
    qreal spinAngle() const { return m_spinAngle; }
    bool isSpinning() const;

    // The ring centred on `centre`: the track, and the 70 % arc starting at the top and running
    // clockwise, turned clockwise by `turnDegrees`.
    static void drawSpinner(QPainter& painter, const QPointF& centre, qreal turnDegrees);
    // The path line's text: `path` shortened in its middle to fit `maxWidth` in the caption font.
    static QString pathText(const QByteArray& path, int maxWidth);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QRect spinnerRect() const;

    QWidget* m_spinner;
    QLabel* m_title = nullptr;
    QWidget* m_statistics;
    QLabel* m_items;
    QWidget* m_timeCells;
    QLabel* m_elapsed;
    QLabel* m_rate;
    QLabel* m_path;
    QVariantAnimation* m_spin;
    qreal m_spinAngle = 0;
};

} // namespace orvane
