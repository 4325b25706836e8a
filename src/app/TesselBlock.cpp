/*
 * Draws the random parameters for a set of background tiles. Each ordinary tile gets its size,
 * rest position, colour, phase, speeds and amplitudes from the system random generator, so two
 * sets differ. A larger, slower tile is appended last, and list order is the painting order.
 */
#include "TesselBlock.h"

#include <QRandomGenerator>

#include <algorithm>
#include <limits>
#include <numbers>

namespace orvane {

namespace {

// Uniform in the closed range [low, high]: both limits can be drawn.
double uniform(QRandomGenerator& random, double low, double high) {
    // Dividing by the largest 32-bit value, not by 2^32, lets the unit reach exactly 1.
    const double unit = double(random.generate()) / double(std::numeric_limits<quint32>::max());
    return low + (high - low) * unit;
}

QColor anyColor(QRandomGenerator& random) {
    const QList<QColor>& colors = TesselBlock::palette();
    return colors.at(random.bounded(int(colors.size())));
}

constexpr double FullTurn = 2 * std::numbers::pi;

} // namespace

const QList<QColor>& TesselBlock::palette() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const QList<QColor> colors = {
        QColor(99, 102, 241), QColor(168, 85, 247), QColor(59, 130, 246), QColor(236, 72, 153),
        QColor(34, 197, 94),  QColor(249, 115, 22), QColor(14, 165, 233), QColor(244, 63, 94),
        QColor(234, 179, 8),  QColor(20, 184, 166),
    };
    return colors;
}

QList<TesselBlock> TesselBlock::generate(qsizetype count) {
    QRandomGenerator& random = *QRandomGenerator::system();
    // Clamped before reserve() and the loop: a count of -3 yields a list holding just the large
    // tile.
    count = std::max<qsizetype>(count, 0);
    QList<TesselBlock> blocks;
    blocks.reserve(count + 1);
    for (qsizetype i = 0; i < count; ++i) {
        TesselBlock block;
        block.id = QUuid::createUuid();
        block.width = uniform(random, 30, 120);
        block.height = uniform(random, 20, 70);
        block.yFraction = uniform(random, 0, 1);
        block.xFraction = uniform(random, 0, 1);
        block.color = anyColor(random);
        block.phase = uniform(random, 0, FullTurn);
        block.xDriftSpeed = uniform(random, 0.15, 0.5);
        block.yDriftSpeed = uniform(random, 0.1, 0.35);
        block.breatheSpeed = uniform(random, 0.5, 1.2);
        block.xAmplitude = uniform(random, 20, 50);
        block.yAmplitude = uniform(random, 10, 25);
        blocks.append(block);
    }

    // Its speeds lie below the random ranges: breathing at 0.4 radians per second takes about 15.7
    // seconds a cycle, against 5.2 to 12.6 for the others.
    TesselBlock last;
    last.id = QUuid::createUuid();
    last.width = 180;
    last.height = 110;
    last.yFraction = uniform(random, 0.65, 0.85);
    last.xFraction = uniform(random, 0.15, 0.6);
    last.color = anyColor(random);
    last.phase = uniform(random, 0, FullTurn);
    last.xDriftSpeed = 0.1;
    last.yDriftSpeed = 0.08;
    last.breatheSpeed = 0.4;
    last.xAmplitude = 30;
    last.yAmplitude = 15;
    blocks.append(last);
    return blocks;
}

} // namespace orvane
