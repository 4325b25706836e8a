#include "TrashMover.h"

#include "system/TrashService.h"

#include <QByteArrayList>

#include <algorithm>
#include <mutex>
#include <optional>
#include <thread>

namespace orvane {

// Where a run reports to: nowhere once the mover is gone. The outcome waits here for the mover's
// thread to take it, so that thread alone touches it from then on: a copy carried in the queued call
// could be freed on the run's thread while the mover still reads it.
struct TrashMover::Relay {
    std::mutex mutex;
    TrashMover* mover = nullptr;
    std::optional<Outcome> outcome;
};

TrashMover::TrashMover(TrashService& trash, QObject* parent)
    : QObject(parent), m_trash(trash), m_relay(std::make_shared<Relay>()) {
    m_relay->mover = this;
}

TrashMover::~TrashMover() {
    const std::lock_guard lock(m_relay->mutex);
    m_relay->mover = nullptr;
}

bool TrashMover::start(QList<CollectorItem> items) {
    if (m_isMoving)
        return false;
    m_isMoving = true;
    std::thread([relay = m_relay, &trash = m_trash, items = std::move(items)] {
        Outcome outcome = move(trash, items);
        const std::lock_guard lock(relay->mutex);
        if (relay->mover) {
            relay->outcome = std::move(outcome);
            QMetaObject::invokeMethod(relay->mover, &TrashMover::finish, Qt::QueuedConnection);
        }
    }).detach();
    return true;
}

TrashMover::Outcome TrashMover::move(TrashService& trash, const QList<CollectorItem>& items) {
    Outcome outcome;
    QByteArrayList movedPaths;
    for (const CollectorItem& item : items) {
        // An item inside a folder moved a moment ago has gone with it.
        const bool isGone =
            std::any_of(movedPaths.cbegin(), movedPaths.cend(), [&](const QByteArray& folder) {
                return item.path.size() > folder.size() && item.path.startsWith(folder) &&
                       item.path.at(folder.size()) == '/';
            });
        if (isGone) {
            outcome.moved << item.id;
            continue;
        }
        if (item.isConsolidated) {
            outcome.refused.insert(
                item.id, QStringLiteral("Stands for several small files: collect their folder instead"));
            continue;
        }
        QByteArray below = item.path.mid(item.anchor.size());
        while (below.startsWith('/'))
            below.remove(0, 1);
        const TrashService::Result result = trash.moveToTrash({item.anchor, below, item.identity});
        if (result.isMoved) {
            movedPaths << item.path;
            outcome.moved << item.id;
        } else {
            outcome.refused.insert(item.id, result.error);
        }
    }
    return outcome;
}

void TrashMover::finish() {
    std::optional<Outcome> outcome;
    {
        const std::lock_guard lock(m_relay->mutex);
        outcome.swap(m_relay->outcome);
    }
    m_isMoving = false;
    Q_EMIT finished(*outcome);
}

} // namespace orvane
