#pragma once

#include "style/PlainButton.h"

namespace orvane {

// A crumb of the breadcrumb: its name as a plain button, bold for the folder shown, which shortens it
// at its end when the row runs out of room.
class CrumbButton final : public PlainButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CrumbButton)

public:
    CrumbButton(const QString& name, bool isCurrent, QWidget* parent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};

} // namespace orvane
