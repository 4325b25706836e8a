#include "DisplayName.h"

#include <QFile>

namespace orvane {

namespace {

// Characters that break the line or change how the text around them is ordered, or show nothing.
bool isHidden(char16_t c) {
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x061c || c == 0x200e || c == 0x200f ||
           (c >= 0x2028 && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
}

} // namespace

QString DisplayName::of(QByteArrayView bytes) {
    return ofText(QFile::decodeName(bytes.toByteArray()));
}

QString DisplayName::ofText(const QString& text) {
    QString shown;
    shown.reserve(text.size());
    for (const QChar character : text) {
        const char16_t c = character.unicode();
        if (isHidden(c))
            shown += QStringLiteral("<U+%1>").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
        else
            shown += character;
    }
    return shown;
}

} // namespace orvane
