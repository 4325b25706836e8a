#include "ByteFormatter.h"

#include <array>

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
    // QString::number is locale-independent: always a "." decimal point.
    return QString::number(value, 'f', 1) + u' ' + QLatin1String(units[unit]);
}

} // namespace orvane::ByteFormatter
