#pragma once

#include "ElidedTextLabel.h"

namespace orvane {

// One labelled value of the detail panel: the label as a small capital caption above the value,
// which takes at most three lines.
class DetailRow final : public ElidedTextLabel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DetailRow)

public:
    DetailRow(const QString& label, const QString& value, QWidget* parent = nullptr);

    // The label as shown (in capitals).
    const QString& label() const { return caption(); }
    const QString& value() const { return text(); }
    void setValue(const QString& value) { setText(value); }
};

} // namespace orvane
