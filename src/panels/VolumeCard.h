#pragma once

#include "style/PlainButton.h"
#include "system/Volume.h"

#include <QColor>
#include <QStringList>

class QPainter;

namespace orvane {

// One volume on the start screen: a card with the drive icon, name and mount point, a usage bar and
// the used, free and total amounts. The whole card is one plain button that asks for a scan.
class VolumeCard final : public PlainButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VolumeCard)

public:
    static constexpr int Padding = 14;
    static constexpr int RowSpacing = 10;
    static constexpr qreal CornerRadius = 10;
    static constexpr qreal BarHeight = 8;
    static constexpr qreal BarRadius = 4;

    explicit VolumeCard(Volume volume, QWidget* parent = nullptr);

    const Volume& volume() const { return m_volume; }

    // used / (used + free), as df computes its use percentage; 0 when both are 0.
    static double usedFraction(const Volume& volume);
    // Red above 0.9, orange above 0.75, blue otherwise (both limits strict).
    static QColor usageColor(double usedFraction);
    // "externaldrive.fill" for removable media and for every volume not mounted at "/";
    // "internaldrive.fill" for a fixed volume at "/".
    static QString driveSymbol(const Volume& volume);
    // "<used> used", "<free> free", "<total> total", left to right.
    static QStringList footerTexts(const Volume& volume);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The usage bar's track in a card drawn in `cardRect`.
    static QRectF barRect(const QRectF& cardRect);

    // The card in `rect`, as it is shown when not pressed.
    void draw(QPainter& painter, const QRectF& rect) const;

Q_SIGNALS:
    // Scan the volume at `mountPoint` (this card's).
    void onScan(const QByteArray& mountPoint);

protected:
    void paintLabel(QPainter& painter) override;
    qreal focusRingRadius() const override { return CornerRadius; }

private:
    static int contentHeight();
    static int headerHeight();
    int spacing() const;

    const Volume m_volume;
};

} // namespace orvane
