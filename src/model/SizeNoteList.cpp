#include "SizeNoteList.h"

#include <cstring>

namespace orvane {

void SizeNoteList::add(SizeNote note, QByteArrayView foldedName) {
    note.foldedName = 0;
    if (!foldedName.isEmpty()) {
        note.foldedName = quint32(m_foldedNames.size()) + 1;
        m_foldedNames.append(foldedName).append('\0');
    }
    m_notes.push_back(note);
}

void SizeNoteList::append(SizeNoteList&& other, quint32 tagOffset) {
    const auto nameOffset = quint32(m_foldedNames.size());
    m_foldedNames.append(other.m_foldedNames);
    for (SizeNote& note : other.m_notes) {
        note.record += tagOffset;
        if (note.foldedName != 0)
            note.foldedName += nameOffset;
        m_notes.push_back(note);
    }
    other = SizeNoteList();
}

QByteArrayView SizeNoteList::foldedName(const QByteArray& names, quint32 foldedName) {
    if (foldedName == 0)
        return {};
    const char* name = names.constData() + foldedName - 1;
    return {name, qsizetype(std::strlen(name))};
}

} // namespace orvane
