#include "NodeIdGenerator.h"

#include <QRandomGenerator>

#include <algorithm>

namespace orvane {

NodeIdGenerator::NodeIdGenerator() {
    // An all-zero state would only ever draw zeros.
    do {
        QRandomGenerator::system()->fillRange(m_state.data(), m_state.size());
    } while (std::all_of(m_state.begin(), m_state.end(), [](quint64 word) { return word == 0; }));
}

} // namespace orvane
