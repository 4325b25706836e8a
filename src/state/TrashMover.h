#pragma once

#include "CollectorItem.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <memory>

namespace orvane {

class TrashService;

// Moves collected items to the trash on a thread of its own, one run at a time, and reports each run
// on its own thread: a move that waits on a hung mount never holds up the window. A run that never
// returns is left behind when the mover goes.
class TrashMover final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TrashMover)

public:
    // What became of a run's items.
    struct Outcome {
        QSet<QUuid> moved;             // moved, or gone with a folder moved before them
        QHash<QUuid, QString> refused; // not moved, with the reason
    };

    // `trash` must outlive every run (the process, for the system's trash).
    explicit TrashMover(TrashService& trash, QObject* parent = nullptr);
    ~TrashMover() override;

    bool isMoving() const { return m_isMoving; }
    // Starts moving `items`, in order; false when a run is under way already.
    bool start(QList<CollectorItem> items);
    // The moves themselves, on the calling thread.
    static Outcome move(TrashService& trash, const QList<CollectorItem>& items);

Q_SIGNALS:
    void finished(const orvane::TrashMover::Outcome& outcome);

private:
    struct Relay;
    void finish();

    TrashService& m_trash;
    std::shared_ptr<Relay> m_relay;
    bool m_isMoving = false;
};

} // namespace orvane
