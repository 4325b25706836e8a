/*
 * Paints a dark background and, when there is a current root, its name and size in the centre.
 * Nothing is cached: a root change schedules a repaint, and paintEvent reads the state again.
 */
#include "MainContentPlaceholder.h"

#include "Theme.h"
#include "model/ByteFormatter.h"
#include "model/FileNode.h"
#include "state/AppState.h"

#include <QPainter>

namespace orvane {

MainContentPlaceholder::MainContentPlaceholder(AppState& state, QWidget* parent)
    : QWidget(parent), m_state(state) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // update has several overloads; qOverload<>() picks the one without arguments.
    connect(&m_state, &AppState::currentRootChanged, this, qOverload<>(&QWidget::update));
}

void MainContentPlaceholder::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgbF(0.08f, 0.08f, 0.11f));
    if (const FileNodePtr& root = m_state.currentRoot()) {
        painter.setPen(Theme::secondary());
        painter.setFont(Theme::body());
        painter.drawText(rect(), Qt::AlignCenter,
                         root->displayName() + QStringLiteral("  ") + ByteFormatter::format(root->size()));
    }
}

} // namespace orvane
