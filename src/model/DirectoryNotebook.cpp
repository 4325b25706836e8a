/*
 * Keeps hard-link notes in storage made at the first write, and ties each to its folded name by a
 * number.
 */
#include "DirectoryNotebook.h"

namespace orvane {

DirectoryNotebook::DirectoryNotebook(std::initializer_list<HardLinkNote> notes) {
    for (const HardLinkNote& note : notes)
        this->notes().push_back(note);
}

// The notes' name numbers stay valid because the names are copied along with them.
DirectoryNotebook::DirectoryNotebook(const DirectoryNotebook& other) : m_foldedNames(other.m_foldedNames) {
    for (const HardLinkNote& note : other.notes())
        notes().push_back(note);
}

DirectoryNotebook::Notes& DirectoryNotebook::notes() {
    if (!m_storage)
        m_storage = std::make_unique<Storage>();
    return m_storage->notes;
}

const DirectoryNotebook::Notes& DirectoryNotebook::notes() const {
    // Reading an unused notebook allocates nothing.
    static const Notes none;
    return m_storage ? m_storage->notes : none;
}

void DirectoryNotebook::add(HardLinkNote note, QByteArrayView foldedName, quint64 foldedCounted) {
    // 0 marks a note without a folded name.
    note.foldedName = foldedName.isEmpty() ? 0 : m_foldedNames.add(foldedName, foldedCounted);
    notes().push_back(note);
}

} // namespace orvane
