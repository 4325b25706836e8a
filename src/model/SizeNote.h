#pragma once

#include <QtGlobal>

namespace orvane {

// A regular file whose counted size needs a second look: it occupies less than its length (sparse,
// or compressed by the file system), or its data is reached through more than one hard link. The
// walker notes each such file; completing the tree settles which link of the same data carries its size.
struct SizeNote {
    // A file with a node of its own: its length (st_size); its node's size is what the walker counted
    // for it, the smaller of length and occupied bytes. A folded file: what the walker counted.
    quint64 amount = 0;
    quint64 inode = 0; // 0 unless the file has more than one link
    // The file's node, or its folder's "other files" node when it was folded: its place in the tree
    // (a tag counting from 1 within its directory while that is listed).
    quint32 record = 0;
    // A folded file, which has no node of its own: 1 + where its name starts in its list's names.
    quint32 foldedName = 0;
};

// A tree of hard-linked backups has a note for every file.
static_assert(sizeof(SizeNote) <= 24, "SizeNote has grown");

} // namespace orvane
