#pragma once

#include "system/TrashService.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QSet>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <utility>

namespace orvane::test {

// A trash that records every call's path and answers as told; a refusal's reason is "Refused: " and the
// path. It is called on the mover's thread: read `calls` once the moves are done.
class FakeTrash final : public TrashService {
public:
    // Says yes to what it accepts.
    FakeTrash() = default;
    // Moves what it accepts into `folder`, so that a rescan sees it gone, and fails for a path that no
    // longer exists, with the system's reason, as the real trash does.
    explicit FakeTrash(QByteArray folder) : m_folder(std::move(folder)) {}

    Result moveToTrash(const Item& item) override {
        const std::lock_guard wait(m_gate);
        const QByteArray path = item.path();
        calls << path;
        if (!succeeds || refused.contains(path))
            return {false, "Refused: " + QFile::decodeName(path)};
        if (m_folder.isEmpty())
            return {true, {}};
        const QByteArray target = m_folder + '/' + QByteArray::number(calls.size());
        if (std::rename(path.constData(), target.constData()) != 0)
            return {false, QString::fromLocal8Bit(std::strerror(errno))};
        return {true, {}};
    }

    // While held, every call waits, as on a mount that does not answer. Held and released on one thread.
    void hold() { m_gate.lock(); }
    void release() { m_gate.unlock(); }

    QList<QByteArray> calls;
    // Every call fails while false; these paths fail always.
    bool succeeds = true;
    QSet<QByteArray> refused;

private:
    QByteArray m_folder;
    std::mutex m_gate;
};

} // namespace orvane::test
