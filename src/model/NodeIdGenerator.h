#pragma once

#include <QUuid>

#include <random>

namespace orvane {

// Draws random version-4 UUIDs for tree nodes. Seeded once from the system's random source and then
// fast: QUuid::createUuid() asks the system for every identifier, about 0.5 s per million nodes, and
// QRandomGenerator64 passes every draw through an out-of-line call; the engine here is inline.
// Node identifiers must be unique and unpredictable enough to never collide, not secret.
class NodeIdGenerator final {
public:
    NodeIdGenerator();
    QUuid next() {
        const quint64 high = m_random();
        const quint64 low = m_random();
        const auto byte = [low](int index) { return uchar(low >> (8 * index)); };
        // Version 4 in the top nibble of data3, the RFC 4122 variant in the top bits of data4[0].
        return QUuid(uint(high >> 32), ushort(high >> 16), ushort((high & 0x0fff) | 0x4000),
                     uchar((byte(0) & 0x3f) | 0x80), byte(1), byte(2), byte(3), byte(4), byte(5), byte(6),
                     byte(7));
    }

private:
    std::mt19937_64 m_random;
};

} // namespace orvane
