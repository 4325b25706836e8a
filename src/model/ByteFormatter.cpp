#include "ByteFormatter.h"

#include <array>
#include <charconv>

namespace orvane::ByteFormatter {

QString format(quint64 bytes) {
    static constexpr std::array<const char*, 6> units{"B", "KB", "MB", "GB", "TB", "PB"};
    if (bytes < 1000)
        return QString::number(bytes) + QStringLiteral(" B");
    double value = double(bytes) / 1000.0;
    std::size_t unit = 1;
    // The step is decided on the unrounded value, so 999.95 KB prints as "1000.0 KB".
    while (value >= 1000.0 && unit < units.size() - 1) {
        value /= 1000.0;
        ++unit;
    }
    // to_chars rounds like printf's "%.1f" (an exact tie such as 1.25 goes to the even digit, "1.2"),
    // where QString::number rounds ties away from zero; both ignore the locale: always a "." point.
    std::array<char, 32> digits{};
    const auto end =
        std::to_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::fixed, 1).ptr;
    return QLatin1String(digits.data(), end) + u' ' + QLatin1String(units[unit]);
}

} // namespace orvane::ByteFormatter
