#pragma once

#include <QColor>
#include <QList>
#include <QUuid>

namespace orvane {

// One translucent tile of the start screen's animated background: its size, rest position, colour
// and the speeds of its drift and breathing. generate() draws a whole set.
struct TesselBlock {
    QUuid id;
    double width = 0;        // pixels
    double height = 0;       // pixels
    double yFraction = 0;    // rest position as a fraction of (view height - height)
    double xFraction = 0;    // rest position as a fraction of (view width - width)
    QColor color;            // an entry of palette()
    double phase = 0;        // radians, shared by the three oscillations
    double xDriftSpeed = 0;  // radians per second
    double yDriftSpeed = 0;  // radians per second
    double breatheSpeed = 0; // radians per second
    double xAmplitude = 0;   // pixels
    double yAmplitude = 0;   // pixels

    // The ten opaque colours a tile can take.
    static const QList<QColor>& palette();

    // `count` random tiles followed by one large tile of fixed shape and speeds, painted over the
    // others. A negative count is taken as 0.
    static QList<TesselBlock> generate(qsizetype count);
};

} // namespace orvane
