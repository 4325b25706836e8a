#pragma once

#include <QString>

namespace orvane {

// The one text form of a byte count: decimal steps of 1000, "B" to "PB", one decimal above 999 bytes.
namespace ByteFormatter {

QString format(quint64 bytes);

} // namespace ByteFormatter

} // namespace orvane
