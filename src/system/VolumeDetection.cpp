#include "VolumeDetection.h"

#include "VolumeDetector.h"

#include <QMetaObject>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace orvane {

// What a detecting thread shares with the detection that started it.
struct VolumeDetection::Link {
    std::mutex mutex;
    std::condition_variable changed;
    // Null once the detection has gone; only the latest generation is heard.
    VolumeDetection* owner = nullptr;
    quint64 generation = 0;
    QList<Volume> latest;
    quint64 version = 0; // counts the lists delivered
    bool isDone = false;

    void deliver(quint64 from, QList<Volume> volumes, bool isFinal) {
        const std::lock_guard lock(mutex);
        if (from != generation)
            return;
        latest = std::move(volumes);
        ++version;
        isDone = isFinal;
        changed.notify_all();
        // Queued calls may pile up: each takes the latest list, so none shows an older one.
        if (owner)
            QMetaObject::invokeMethod(
                owner, [target = owner] { target->takeLatest(); }, Qt::QueuedConnection);
    }
};

VolumeDetection::VolumeDetection(VolumeDetector& detector, QObject* parent)
    : QObject(parent), m_detector(detector), m_link(std::make_shared<Link>()) {
    m_link->owner = this;
}

VolumeDetection::~VolumeDetection() {
    const std::lock_guard lock(m_link->mutex);
    m_link->owner = nullptr;
}

void VolumeDetection::start() {
    quint64 generation = 0;
    {
        const std::lock_guard lock(m_link->mutex);
        generation = ++m_link->generation;
        m_link->latest.clear();
        m_link->isDone = false;
    }
    std::thread([link = m_link, generation, &detector = m_detector] {
        QList<Volume> volumes = detector.detectVolumes(
            [&](const QList<Volume>& found) { link->deliver(generation, found, false); });
        link->deliver(generation, std::move(volumes), true);
    }).detach();
    {
        std::unique_lock lock(m_link->mutex);
        m_link->changed.wait_for(lock, std::chrono::milliseconds(FirstAnswerWaitMs),
                                 [&] { return m_link->isDone; });
    }
    takeLatest();
}

void VolumeDetection::takeLatest() {
    QList<Volume> volumes;
    {
        const std::lock_guard lock(m_link->mutex);
        if (m_link->version == m_announced)
            return;
        m_announced = m_link->version;
        volumes = m_link->latest;
    }
    Q_EMIT volumesFound(volumes);
}

} // namespace orvane
