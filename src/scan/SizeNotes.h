#pragma once

#include "model/SizeNoteList.h"

#include <mutex>

namespace orvane {

// The size notes of one scan, gathered from all its walker threads.
class SizeNotes final {
public:
    // Takes one directory's notes.
    void add(SizeNoteList&& notes);
    SizeNoteList take();

private:
    std::mutex m_mutex;
    SizeNoteList m_notes; // guarded by m_mutex
};

} // namespace orvane
