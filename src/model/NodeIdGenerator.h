#pragma once

#include <QUuid>

#include <array>
#include <bit>

namespace orvane {

// Draws random version-4 UUIDs for tree nodes, seeded once from the system's random source and then a
// few inline instructions per draw (asking the system each time costs 0.5 s per million nodes).
class NodeIdGenerator final {
public:
    NodeIdGenerator();
    QUuid next() {
        const quint64 high = draw();
        const quint64 low = draw();
        const auto byte = [low](int index) { return uchar(low >> (8 * index)); };
        // Version 4 in the top nibble of data3, the RFC 4122 variant in the top bits of data4[0].
        return QUuid(uint(high >> 32), ushort(high >> 16), ushort((high & 0x0fff) | 0x4000),
                     uchar((byte(0) & 0x3f) | 0x80), byte(1), byte(2), byte(3), byte(4), byte(5), byte(6),
                     byte(7));
    }

private:
    quint64 draw() {
        const quint64 result = std::rotl(m_state[1] * 5, 7) * 9;
        const quint64 shifted = m_state[1] << 17;
        m_state[2] ^= m_state[0];
        m_state[3] ^= m_state[1];
        m_state[1] ^= m_state[2];
        m_state[0] ^= m_state[3];
        m_state[2] ^= shifted;
        m_state[3] = std::rotl(m_state[3], 45);
        return result;
    }

    std::array<quint64, 4> m_state{};
};

} // namespace orvane
