#pragma once

#include "model/SizeNoteList.h"

#include <mutex>

namespace orvane {

// The size notes of one scan, gathered from all its walker threads, with tags unique within the scan.
class SizeNotes final {
public:
    // Takes one directory's notes, whose tags (theirs and its records') count from 1 to `tagCount`,
    // and returns what to add to those tags to make them unique.
    quint32 add(SizeNoteList&& notes, quint32 tagCount);
    SizeNoteList take();

private:
    std::mutex m_mutex;
    SizeNoteList m_notes; // guarded by m_mutex
    quint32 m_tags = 0;   // guarded by m_mutex
};

} // namespace orvane
