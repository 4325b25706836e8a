#pragma once

#include <QByteArrayView>

#include <cstdint>

namespace orvane {

// The scan helper's stream: a header, then records. A record is its length (4 bytes, little endian,
// kind and payload together), its kind (1 byte) and its payload. Numbers in payloads are unsigned
// LEB128 varints, times 8-byte little-endian doubles, names raw bytes behind their length.
// Nodes come children first, each folder after its children, as a TreeWriter writes them; a folder's
// children in the order they were written, which its equal sizes keep once hard links are settled.
namespace ScanStreamFormat {

inline constexpr QByteArrayView Magic("ORVANE-SCAN-STREAM");
inline constexpr std::uint8_t Version = 4;

enum class Record : std::uint8_t {
    Progress = 1,  // count, then the path (the rest)
    Error = 2,     // path, then the message in UTF-8 (the rest)
    Cancelled = 3, // nothing
    Tree = 4,      // the device walked, the root path (the rest): the nodes that follow make its tree
    Nodes = 5,     // nodes up to the end of the record
    Completed = 6, // duration, item count: the last node is the root
};

enum NodeFlag : std::uint8_t {
    KindMask = 0x03, // one of the kinds below
    HasTime = 0x04,
    IsRestricted = 0x08,
    HasLength = 0x10,    // a file that occupies less than its length
    IsLinked = 0x20,     // a file whose data other hard links may reach too
    HasWalkRanks = 0x40, // a folder with hard-linked files at or below it (FileTree::walkRanks)
};
// A file or link: name, size, [time], inode, [length]. "Other files": size, folded count (the
// reader names it in its own locale).
// A folder: name, size, [time], inode, child count, then for each of its children, largest first,
// its place among them in the stream, and the count of its files that no node stands for, then with
// HasWalkRanks each child's rank in walk order, in the same order; its children are the last nodes not
// yet in a folder.
// An inode is the one the walk saw on the tree's device, 0 when it saw none.
// A folded link: inode, what was counted for it, name; a hard link folded into the "other files"
// node just before it, which has no node of its own (it takes no flags).
inline constexpr std::uint8_t FileKind = 0;
inline constexpr std::uint8_t ConsolidatedKind = 1;
inline constexpr std::uint8_t DirectoryKind = 2;
inline constexpr std::uint8_t FoldedLinkKind = 3;

// Nodes are sent in records of about this many bytes; no record may be longer than the maximum.
inline constexpr std::size_t NodesRecordBytes = 64 * 1024;
inline constexpr std::size_t MaxRecordBytes = 1024 * 1024;

} // namespace ScanStreamFormat

} // namespace orvane
