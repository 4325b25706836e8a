#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <vector>

namespace orvane {

// The names of folded files that hard-link notes refer to, each after what the walker counted for it, in
// blocks of at most 64 KiB: millions of them grow without copying them all, and without the slack of
// one doubling buffer.
class FoldedNames final {
public:
    // Adds an entry; returns 1 + where it starts, which names it from then on.
    quint32 add(QByteArrayView name, quint64 counted);
    // The name and the count of an entry; empty and 0 for 0.
    QByteArrayView name(quint32 entry) const;
    quint64 counted(quint32 entry) const;

private:
    static constexpr qsizetype BlockBytes = 64 * 1024;
    const char* at(quint32 entry) const;

    // Each entry: the count and the name's length (a few bytes each, see FoldedNames.cpp), the name.
    std::vector<QByteArray> m_blocks;
};

} // namespace orvane
