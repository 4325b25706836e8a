/*
 * Keeps one directory's size notes in a region made only when `notes()` is first called for
 * writing, so a list without notes costs no region. The names of folded files go into a table
 * beside it, and a note finds its name there by `foldedName`.
 */
#include "SizeNoteList.h"

namespace orvane {

SizeNoteList::SizeNoteList(std::initializer_list<SizeNote> notes) {
    for (const SizeNote& note : notes)
        this->notes().push_back(note);
}

// The notes are added anew to a region of this list's own; their `foldedName` values stay good
// because the name table is copied whole.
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
    note.foldedName = foldedName.isEmpty() ? 0 : m_foldedNames.add(foldedName, foldedCounted);
    notes().push_back(note);
}

} // namespace orvane
