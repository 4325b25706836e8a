/*
 * Gathers note lists from several threads under one lock until take() moves them out.
 */
#include "SizeNotes.h"

namespace orvane {

void SizeNotes::add(SizeNoteList&& notes) {
    const std::lock_guard lock(m_mutex);
    m_notes.append(std::move(notes));
}

SizeNoteList SizeNotes::take() {
    const std::lock_guard lock(m_mutex);
    return std::move(m_notes);
}

} // namespace orvane
