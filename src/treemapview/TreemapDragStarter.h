#pragma once

#include <QPointF>

#include <memory>
#include <optional>

class QMimeData;
class QMouseEvent;
class QObject;
class QPixmap;

namespace orvane {

// Tells what a left press on the canvas becomes: a click at its release, or a drag once the pointer has
// moved the drag distance with the button held. The drag carries the tile hovered when it starts, the one
// pressed on, not the one the pointer has reached by then.
class TreemapDragStarter final {
public:
    // Whether the event is a left press, which is then followed.
    bool pressed(const QMouseEvent& event);
    // Whether the event, a move, takes the followed press the drag distance: the press is then spent.
    bool startsDrag(const QMouseEvent& event);
    // Whether the event, a left release, ends a followed press that no drag has spent.
    bool clicks(const QMouseEvent& event);

    // Runs a drag of `data` from `source` until it is dropped or cancelled, with `preview` centred
    // under the pointer.
    static void run(QObject* source, std::unique_ptr<QMimeData> data, const QPixmap& preview);

private:
    std::optional<QPointF> m_pressLocation;
};

} // namespace orvane
