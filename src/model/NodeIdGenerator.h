#pragma once

#include <QRandomGenerator64>
#include <QUuid>

namespace orvane {

// Draws random version-4 UUIDs for tree nodes. Seeded once from the system's random source and then
// fast: QUuid::createUuid() asks the system for every identifier, about 0.5 s per million nodes.
// Node identifiers must be unique and unpredictable enough to never collide, not secret.
class NodeIdGenerator final {
public:
    NodeIdGenerator();
    QUuid next();

private:
    QRandomGenerator64 m_random;
};

} // namespace orvane
