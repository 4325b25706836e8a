#include "FoldedNames.h"

namespace orvane {

namespace {

// Numbers take 7 bits a byte, the high bit set on every byte but the last: most files count a few
// KiB, and names are short.
void appendNumber(QByteArray& block, quint64 number) {
    while (number >= 0x80) {
        block.append(char((number & 0x7f) | 0x80));
        number >>= 7;
    }
    block.append(char(number));
}

quint64 readNumber(const char*& cursor) {
    quint64 number = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = uchar(*cursor++);
        number |= quint64(byte & 0x7f) << shift;
        if (byte < 0x80)
            return number;
    }
}

// The most bytes a number takes.
constexpr qsizetype MaxNumberBytes = 10;

} // namespace

quint32 FoldedNames::add(QByteArrayView name, quint64 counted) {
    const qsizetype bytes = 2 * MaxNumberBytes + name.size();
    if (m_blocks.empty() || m_blocks.back().size() + bytes > BlockBytes) {
        // A full block keeps no spare room.
        if (!m_blocks.empty())
            m_blocks.back().squeeze();
        m_blocks.emplace_back();
    }
    QByteArray& block = m_blocks.back();
    const auto entry = quint32(qsizetype(m_blocks.size() - 1) * BlockBytes + block.size()) + 1;
    appendNumber(block, counted);
    appendNumber(block, quint64(name.size()));
    block.append(name);
    return entry;
}

QByteArrayView FoldedNames::name(quint32 entry) const {
    if (entry == 0)
        return {};
    const char* cursor = at(entry);
    readNumber(cursor);
    const auto length = qsizetype(readNumber(cursor));
    return {cursor, length};
}

quint64 FoldedNames::counted(quint32 entry) const {
    if (entry == 0)
        return 0;
    const char* cursor = at(entry);
    return readNumber(cursor);
}

const char* FoldedNames::at(quint32 entry) const {
    const qsizetype offset = qsizetype(entry) - 1;
    return m_blocks[std::size_t(offset / BlockBytes)].constData() + offset % BlockBytes;
}

} // namespace orvane
