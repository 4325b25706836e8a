#pragma once

#include "FoldedNames.h"
#include "SizeNote.h"

#include <QByteArray>
#include <QByteArrayView>

#include <deque>
#include <memory>
#include <memory_resource>

namespace orvane {

// The size notes of one directory while it is listed (or of a record tree), with the names of their
// folded files; the walker's threads gather them in SizeNoteShards. The notes sit in blocks of a
// region of their own, so that they never lie between what a walk gathers and frees on its way.
class SizeNoteList final {
public:
    using Notes = std::pmr::deque<SizeNote>;

    SizeNoteList() = default;
    SizeNoteList(std::initializer_list<SizeNote> notes);
    SizeNoteList(const SizeNoteList& other);
    SizeNoteList& operator=(const SizeNoteList&) = delete;
    SizeNoteList(SizeNoteList&&) noexcept = default;
    SizeNoteList& operator=(SizeNoteList&&) noexcept = default;

    // Adds `note`; a non-empty `foldedName` names a file folded into its folder's other-files node,
    // for which the walker counted `foldedCounted` bytes.
    void add(SizeNote note, QByteArrayView foldedName = {}, quint64 foldedCounted = 0);
    QByteArrayView foldedName(const SizeNote& note) const { return m_foldedNames.name(note.foldedName); }
    // What the walker counted for a folded file.
    quint64 foldedCounted(const SizeNote& note) const { return m_foldedNames.counted(note.foldedName); }

    Notes& notes();
    const Notes& notes() const;
    bool isEmpty() const { return !m_storage || m_storage->notes.empty(); }

private:
    // The region and the notes in it, in one place that moves with the list.
    struct Storage {
        std::pmr::monotonic_buffer_resource region;
        Notes notes{&region};
    };

    std::unique_ptr<Storage> m_storage; // made on first use
    FoldedNames m_foldedNames;
};

} // namespace orvane
