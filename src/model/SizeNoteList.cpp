#include "SizeNoteList.h"

#include <cstring>

namespace orvane {

SizeNoteList::SizeNoteList(std::initializer_list<SizeNote> notes) {
    for (const SizeNote& note : notes)
        this->notes().push_back(note);
}

SizeNoteList::SizeNoteList(const SizeNoteList& other) : m_foldedNames(other.m_foldedNames) {
    for (const SizeNote& note : other.notes())
        notes().push_back(note);
}

SizeNoteList::Notes& SizeNoteList::notes() {
    if (!m_storage)
        m_storage = std::make_unique<Storage>();
    return m_storage->notes;
}

const SizeNoteList::Notes& SizeNoteList::notes() const {
    static const Notes none;
    return m_storage ? m_storage->notes : none;
}

void SizeNoteList::add(SizeNote note, QByteArrayView foldedName, quint64 foldedCounted) {
    note.foldedName = 0;
    if (!foldedName.isEmpty()) {
        note.foldedName = quint32(m_foldedNames.size()) + 1;
        m_foldedNames.append(reinterpret_cast<const char*>(&foldedCounted), sizeof foldedCounted);
        m_foldedNames.append(foldedName).append('\0');
    }
    notes().push_back(note);
}

void SizeNoteList::append(SizeNoteList&& other) {
    const auto nameOffset = quint32(m_foldedNames.size());
    m_foldedNames.append(other.m_foldedNames);
    Notes& target = notes();
    for (SizeNote note : std::as_const(other).notes()) {
        if (note.foldedName != 0)
            note.foldedName += nameOffset;
        target.push_back(note);
    }
    other = SizeNoteList();
}

quint64 SizeNoteList::foldedCounted(const SizeNote& note) const {
    quint64 counted = 0;
    if (note.foldedName != 0)
        std::memcpy(&counted, m_foldedNames.constData() + note.foldedName - 1, sizeof counted);
    return counted;
}

QByteArrayView SizeNoteList::foldedName(const QByteArray& names, quint32 foldedName) {
    if (foldedName == 0)
        return {};
    const char* name = names.constData() + foldedName - 1 + sizeof(quint64);
    return {name, qsizetype(std::strlen(name))};
}

} // namespace orvane
