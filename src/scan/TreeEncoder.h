#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include "model/HardLinkShards.h"

#include <functional>
#include <unordered_map>
#include <vector>

namespace orvane {

class FileNode;
class FileTree;
struct HardLinkNote;

// Encodes the nodes of one walked tree as the scan stream's node items (ScanStreamFormat), each with
// the notes that completing the tree needs. Read-only once made: any number of threads may encode
// disjoint subtrees at once.
class TreeEncoder final {
public:
    TreeEncoder(const FileTree& tree, const HardLinkShards& notes);

    // Takes a payload that has reached the size asked for, and empties it; false when the stream
    // cannot go on.
    using Hand = std::function<bool(QByteArray& payload)>;

    // Encodes `subtree` children first, without recursion, handing on the payload whenever it has
    // reached `payloadBytes` and once more at the end.
    bool encodeSubtree(const FileNode& subtree, std::size_t payloadBytes, const Hand& hand) const;

    // The stream's number and byte forms.
    static void putNumber(QByteArray& payload, quint64 value);
    static void putDouble(QByteArray& payload, double value);
    static void putBytes(QByteArray& payload, QByteArrayView bytes);

private:
    // Appends `node`'s item, and the items of the links folded into it, to `payload`, handing it on
    // between those whenever it has reached `payloadBytes` (a folder may fold thousands of links).
    // `written` is a folder's children in the order they were written.
    bool encodeNode(const FileNode& node, const std::vector<const FileNode*>& written, QByteArray& payload,
                    std::size_t payloadBytes, const Hand& hand) const;

    const FileTree& m_tree;
    // A note and the part that names its folded file.
    struct Noted {
        const HardLinkNote* note;
        const HardLinkShards::Part* part;
    };
    // The notes by the node they belong to: those of place p are m_notes[m_starts[p]] up to
    // m_notes[m_starts[p + 1]] (a counting sort: looked up for every file, found without a search).
    std::vector<quint32> m_starts;
    std::vector<Noted> m_notes;
    // The files without a node of the folder at each place that has any.
    std::unordered_map<quint32, qint64> m_nodelessFiles;
};

} // namespace orvane
