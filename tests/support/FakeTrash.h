#pragma once

#include "system/TrashService.h"

#include <QByteArray>
#include <QList>
#include <QSet>

#include <cstdio>
#include <utility>

namespace orvane::test {

// A trash that records every call and answers as told. Given a folder, it moves what it accepts
// into it, so that a rescan sees the object gone and a path that no longer exists fails as with
// the real trash; without one it only says yes.
class FakeTrash final : public TrashService {
public:
    FakeTrash() = default;
    explicit FakeTrash(QByteArray folder) : m_folder(std::move(folder)) {}

    bool moveToTrash(const QByteArray& path) override {
        calls << path;
        if (!succeeds || refused.contains(path))
            return false;
        if (m_folder.isEmpty())
            return true;
        const QByteArray target = m_folder + '/' + QByteArray::number(calls.size());
        return std::rename(path.constData(), target.constData()) == 0;
    }

    QList<QByteArray> calls;
    // Every call fails while false; these paths fail always.
    bool succeeds = true;
    QSet<QByteArray> refused;

private:
    QByteArray m_folder;
};

} // namespace orvane::test
