/*
 * Converts node identifiers to upper-case text and back, checking the exact form before Qt parses
 * it.
 */
#include "NodeIdText.h"

namespace orvane::NodeIdText {

namespace {

constexpr qsizetype TextLength = 36;

bool isHyphenPlace(qsizetype i) {
    return i == 8 || i == 13 || i == 18 || i == 23;
}

bool isHexDigit(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

} // namespace

QString write(const QUuid& id) {
    return id.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> read(QStringView text) {
    if (text.size() != TextLength)
        return std::nullopt;
    // With the length settled, each place admits one kind of character, so 32 digits without
    // hyphens or a form in braces is refused.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (isHyphenPlace(i) ? c != u'-' : !isHexDigit(c))
            return std::nullopt;
    }
    return QUuid::fromString(text);
}

} // namespace orvane::NodeIdText
