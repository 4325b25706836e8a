#pragma once

#include "FoldedNames.h"
#include "HardLinkNote.h"

#include <QByteArray>
#include <QByteArrayView>

#include <deque>
#include <memory>
#include <memory_resource>

namespace orvane {

// The hard-link notes of one directory while it is listed (or of a record tree), with the names of their
// folded files; the walker's threads gather them in HardLinkShards. The notes sit in blocks of a
// region of their own, so that they never lie between what a walk gathers and frees on its way.
class DirectoryNotebook final {
public:
    using Notes = std::pmr::deque<HardLinkNote>;

    DirectoryNotebook() = default;
    DirectoryNotebook(std::initializer_list<HardLinkNote> notes);
    DirectoryNotebook(const DirectoryNotebook& other);
    DirectoryNotebook& operator=(const DirectoryNotebook&) = delete;
    DirectoryNotebook(DirectoryNotebook&&) noexcept = default;
    DirectoryNotebook& operator=(DirectoryNotebook&&) noexcept = default;

    // Adds `note`; a non-empty `foldedName` names a file folded into its folder's other-files node,
    // for which the walker counted `foldedCounted` bytes.
    void add(HardLinkNote note, QByteArrayView foldedName = {}, quint64 foldedCounted = 0);
    QByteArrayView foldedName(const HardLinkNote& note) const { return m_foldedNames.name(note.foldedName); }
    // What the walker counted for a folded file.
    quint64 foldedCounted(const HardLinkNote& note) const { return m_foldedNames.counted(note.foldedName); }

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
