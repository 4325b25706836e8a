#include "SizeNotes.h"

namespace orvane {

quint32 SizeNotes::add(SizeNoteList&& notes, quint32 tagCount) {
    const std::lock_guard lock(m_mutex);
    const quint32 offset = m_tags;
    m_tags += tagCount;
    m_notes.append(std::move(notes), offset);
    return offset;
}

SizeNoteList SizeNotes::take() {
    const std::lock_guard lock(m_mutex);
    return std::move(m_notes);
}

} // namespace orvane
