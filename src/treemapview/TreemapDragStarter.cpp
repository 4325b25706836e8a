/*
 * Follows one left press at a time: pressed records where it began, and whichever of startsDrag
 * and clicks accepts it first clears that, so one press gives a drag or a click, not both.
 */
#include "TreemapDragStarter.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>

namespace orvane {

bool TreemapDragStarter::pressed(const QMouseEvent& event) {
    if (event.button() != Qt::LeftButton)
        return false;
    m_pressLocation = event.position();
    return true;
}

bool TreemapDragStarter::startsDrag(const QMouseEvent& event) {
    // The distance is the sum of both axes: with a drag distance of 10, a move of 6 across and 4
    // down is enough.
    if (!m_pressLocation || !(event.buttons() & Qt::LeftButton) ||
        (event.position() - *m_pressLocation).manhattanLength() < QApplication::startDragDistance())
        return false;
    m_pressLocation.reset();
    return true;
}

bool TreemapDragStarter::clicks(const QMouseEvent& event) {
    if (event.button() != Qt::LeftButton || !m_pressLocation)
        return false;
    m_pressLocation.reset();
    return true;
}

void TreemapDragStarter::run(QObject* source, std::unique_ptr<QMimeData> data, const QPixmap& preview) {
    auto* drag = new QDrag(source);
    // The drag takes ownership of the data.
    drag->setMimeData(data.release());
    drag->setPixmap(preview);
    drag->setHotSpot(QPoint(int(preview.deviceIndependentSize().width() / 2),
                            int(preview.deviceIndependentSize().height() / 2)));
    drag->exec(Qt::CopyAction);
}

} // namespace orvane
