#include "SizeNotes.h"

namespace orvane {

quint32 SizeNotes::add(std::vector<SizeNote>&& notes, quint32 tagCount) {
    const std::lock_guard lock(m_mutex);
    const quint32 offset = m_tags;
    m_tags += tagCount;
    for (SizeNote& note : notes) {
        note.record += offset;
        m_notes.push_back(std::move(note));
    }
    return offset;
}

std::vector<SizeNote> SizeNotes::take() {
    const std::lock_guard lock(m_mutex);
    return std::move(m_notes);
}

} // namespace orvane
