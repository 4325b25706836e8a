#include "NodeIdGenerator.h"

#include <array>

namespace orvane {

NodeIdGenerator::NodeIdGenerator() {
    std::array<quint32, 8> seed{};
    QRandomGenerator::system()->fillRange(seed.data(), seed.size());
    std::seed_seq sequence(seed.begin(), seed.end());
    m_random.seed(sequence);
}

QUuid NodeIdGenerator::next() {
    const quint64 high = m_random.generate64();
    const quint64 low = m_random.generate64();
    const auto byte = [low](int index) { return uchar(low >> (8 * index)); };
    // Version 4 in the top nibble of data3, the RFC 4122 variant in the top bits of data4[0].
    return QUuid(uint(high >> 32), ushort(high >> 16), ushort((high & 0x0fff) | 0x4000),
                 uchar((byte(0) & 0x3f) | 0x80), byte(1), byte(2), byte(3), byte(4), byte(5), byte(6),
                 byte(7));
}

} // namespace orvane
