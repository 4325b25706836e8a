#pragma once

#include <QtGlobal>

#include <limits>

namespace orvane {

// Sizes add up without wrapping: a sum past the largest 64-bit count stays at that count, so a folder
// is never smaller than one of its children, whatever a file system reports.
namespace SizeSum {

constexpr quint64 Saturated = std::numeric_limits<quint64>::max();

constexpr quint64 add(quint64 total, quint64 size) {
    quint64 sum = 0;
    return __builtin_add_overflow(total, size, &sum) ? Saturated : sum;
}

// Takes back `part` that was added into `total` before. A saturated total no longer knows by how much
// it overflowed, so it stays saturated.
constexpr quint64 subtract(quint64 total, quint64 part) {
    return total == Saturated ? Saturated : total - part;
}

} // namespace SizeSum

} // namespace orvane
