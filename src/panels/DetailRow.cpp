/*
 * Sets up a caption over a value by choosing a font and a limit of three lines; wrapping, eliding
 * and painting are inherited.
 */
#include "DetailRow.h"

#include "style/Theme.h"

namespace orvane {

namespace {

constexpr int MaxValueLines = 3;

} // namespace

DetailRow::DetailRow(const QString& label, const QString& value, QWidget* parent)
    : ElidedTextLabel(MaxValueLines, Qt::ElideRight, parent) {
    setFont(Theme::font(12));
    setCaption(label);
    setText(value);
}

} // namespace orvane
