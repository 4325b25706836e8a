#pragma once

#include <limits>
#include <optional>

namespace orvane {

// A time in seconds, or none, in the eight bytes of the time alone: no file's time is NaN, so NaN
// stands for none. Reads as a std::optional<double> does.
class OptionalSeconds final {
public:
    constexpr OptionalSeconds() = default;
    constexpr OptionalSeconds(std::nullopt_t) {}
    constexpr OptionalSeconds(double seconds) : m_seconds(seconds) {}

    constexpr bool has_value() const { return m_seconds == m_seconds; }
    constexpr explicit operator bool() const { return has_value(); }
    // Only with a value.
    constexpr double operator*() const { return m_seconds; }
    constexpr double value_or(double fallback) const { return has_value() ? m_seconds : fallback; }

    friend constexpr bool operator==(OptionalSeconds a, OptionalSeconds b) {
        return a.has_value() == b.has_value() && (!a.has_value() || a.m_seconds == b.m_seconds);
    }

private:
    double m_seconds = std::numeric_limits<double>::quiet_NaN();
};

} // namespace orvane
