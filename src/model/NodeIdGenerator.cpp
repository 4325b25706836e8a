#include "NodeIdGenerator.h"

#include <QRandomGenerator>

#include <array>

namespace orvane {

NodeIdGenerator::NodeIdGenerator() {
    std::array<quint32, 8> seed{};
    QRandomGenerator::system()->fillRange(seed.data(), seed.size());
    std::seed_seq sequence(seed.begin(), seed.end());
    m_random.seed(sequence);
}

} // namespace orvane
