#pragma once

#include <QtGlobal>

namespace orvane {

// One link to a regular file whose data more than one hard link reaches. The walker notes each such
// link; completing the tree settles which link of the same data carries its size. (A file that
// occupies less than its length is explained by the walker at once.)
struct HardLinkNote {
    quint64 inode = 0;
    // The file's node, or its folder's "other files" node when it was folded: its place in the tree
    // (a tag counting from 1 within its directory while that is listed).
    quint32 record = 0;
    // A folded file, which has no node of its own: 1 + where its entry starts in its list's names,
    // what the walker counted for it (8 bytes) and then its name.
    quint32 foldedName = 0;
};

// A tree of hard-linked backups has a note for every file.
static_assert(sizeof(HardLinkNote) <= 16, "HardLinkNote has grown");

} // namespace orvane
