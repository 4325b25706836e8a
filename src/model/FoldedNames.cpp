#include "FoldedNames.h"

#include <cstring>

namespace orvane {

quint32 FoldedNames::add(QByteArrayView name, quint64 counted) {
    const qsizetype bytes = qsizetype(sizeof counted) + name.size() + 1;
    if (m_blocks.empty() || m_blocks.back().size() + bytes > BlockBytes) {
        // A full block keeps no spare room.
        if (!m_blocks.empty())
            m_blocks.back().squeeze();
        m_blocks.emplace_back();
    }
    QByteArray& block = m_blocks.back();
    const auto entry = quint32(qsizetype(m_blocks.size() - 1) * BlockBytes + block.size()) + 1;
    block.append(reinterpret_cast<const char*>(&counted), sizeof counted).append(name).append('\0');
    return entry;
}

QByteArrayView FoldedNames::name(quint32 entry) const {
    if (entry == 0)
        return {};
    const char* name = at(entry) + sizeof(quint64);
    return {name, qsizetype(std::strlen(name))};
}

quint64 FoldedNames::counted(quint32 entry) const {
    quint64 counted = 0;
    if (entry != 0)
        std::memcpy(&counted, at(entry), sizeof counted);
    return counted;
}

const char* FoldedNames::at(quint32 entry) const {
    const qsizetype offset = qsizetype(entry) - 1;
    return m_blocks[std::size_t(offset / BlockBytes)].constData() + offset % BlockBytes;
}

} // namespace orvane
