#include "DisplayName.h"

#include <QFile>

namespace orvane {

namespace {

constexpr char16_t ControlPictures = 0x2400; // U+2400 is the picture of U+0000, and so on up to U+001F
constexpr char16_t DeletePicture = 0x2421;

// Characters that change how the text around them is ordered or broken, and have no picture.
bool reordersText(char16_t c) {
    return (c >= 0x80 && c <= 0x9f) || c == 0x061c || c == 0x200e || c == 0x200f ||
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
        if (c < 0x20)
            shown += QChar(char16_t(ControlPictures + c));
        else if (c == 0x7f)
            shown += QChar(DeletePicture);
        else if (reordersText(c))
            shown += QStringLiteral("<U+%1>").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
        else
            shown += character;
    }
    return shown;
}

} // namespace orvane
