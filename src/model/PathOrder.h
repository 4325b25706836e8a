#pragma once

#include <QByteArrayView>

#include <cstddef>
#include <vector>

namespace orvane {

class FileNode;

// Compares the paths of nodes of one tree in byte order without building them: from where their parent
// chains part, since the parts they share are the same bytes, and so is the separator before the first
// part that differs. A path may end in a leaf name below its node (a file folded into no node of its
// own). Keeps its buffers from one comparison to the next; one per thread.
class PathOrder final {
public:
    // Whether the path of `a` (with `aLeaf` below it unless empty) sorts before that of `b`.
    bool isBefore(const FileNode* a, QByteArrayView aLeaf, const FileNode* b, QByteArrayView bLeaf);

private:
    // The path of a node below some of its ancestors, read byte by byte.
    class Tail final {
    public:
        // The parts of the path of the last node of `chain` (its ancestors from the root) below its
        // first `shared` ones, with `leaf` below them when not empty.
        void reset(const std::vector<const FileNode*>& chain, std::size_t shared, QByteArrayView leaf);
        // The next byte, or -1 at the end; the parts are joined by '/'. Inline: it runs for every byte
        // of every pair of paths compared.
        int next() {
            while (m_part < m_parts.size()) {
                if (m_offset < m_parts[m_part].size())
                    return uchar(m_parts[m_part][m_offset++]);
                m_offset = 0;
                if (++m_part < m_parts.size())
                    return '/';
            }
            return -1;
        }

    private:
        std::vector<QByteArrayView> m_parts;
        std::size_t m_part = 0;
        qsizetype m_offset = 0;
    };

    static void chainOf(const FileNode* node, std::vector<const FileNode*>& chain);

    std::vector<const FileNode*> m_chainA;
    std::vector<const FileNode*> m_chainB;
    Tail m_tailA;
    Tail m_tailB;
};

} // namespace orvane
