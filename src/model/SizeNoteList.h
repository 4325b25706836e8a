#pragma once

#include "SizeNote.h"

#include <QByteArray>
#include <QByteArrayView>

#include <deque>

namespace orvane {

// Size notes with the names of their folded files in one byte arena. The notes sit in blocks, so that
// gathering millions of them never copies them all to grow.
class SizeNoteList final {
public:
    SizeNoteList() = default;
    SizeNoteList(std::initializer_list<SizeNote> notes) : m_notes(notes) {}

    // Adds `note`; a non-empty `foldedName` names a file folded into its folder's other-files record.
    void add(SizeNote note, QByteArrayView foldedName = {});
    // Moves the notes of `other` to the end of this list, adding `tagOffset` to their records.
    void append(SizeNoteList&& other, quint32 tagOffset);
    QByteArrayView foldedName(const SizeNote& note) const {
        return foldedName(m_foldedNames, note.foldedName);
    }
    // The name at `foldedName` (a SizeNote's) in names taken from a list.
    static QByteArrayView foldedName(const QByteArray& names, quint32 foldedName);

    std::deque<SizeNote>& notes() { return m_notes; }
    const std::deque<SizeNote>& notes() const { return m_notes; }
    bool isEmpty() const { return m_notes.empty(); }
    // The names the notes refer to, for whoever keeps them longer than the list.
    QByteArray takeFoldedNames() { return std::move(m_foldedNames); }

private:
    std::deque<SizeNote> m_notes;
    QByteArray m_foldedNames; // each name followed by a 0 byte
};

} // namespace orvane
