/*
 * Shows one centred line of text under a divider and rewrites it whenever the state reports a
 * change to its collected items.
 */
#include "CollectorPlaceholder.h"

#include "Divider.h"
#include "Labels.h"
#include "Theme.h"
#include "state/AppState.h"

#include <QLabel>
#include <QVBoxLayout>

namespace orvane {

CollectorPlaceholder::CollectorPlaceholder(AppState& state, QWidget* parent)
    : QWidget(parent), m_state(state), m_text(Labels::create({}, Theme::caption(), Theme::secondary())) {
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setFixedHeight(36);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new Divider(Qt::Horizontal));
    // Adding the label to the layout makes this widget its parent, and so its owner.
    layout->addWidget(m_text);
    connect(&m_state, &AppState::collectorItemsChanged, this, &CollectorPlaceholder::refresh);
    // The signal covers later changes only, so the first text is set here.
    refresh();
}

void CollectorPlaceholder::refresh() {
    const qsizetype count = m_state.collectorItems().size();
    m_text->setText(count == 0 ? QStringLiteral("Drop items here to collect for deletion")
                               : QStringLiteral("%1 collected").arg(count));
}

} // namespace orvane
