#pragma once

#include "Volume.h"

#include <QList>
#include <QObject>

#include <memory>

namespace orvane {

class VolumeDetector;

// Runs a VolumeDetector beside the main thread and hands what it finds to the main thread as it
// comes. The detecting thread is never waited for beyond a moment: a mount may hang it for seconds.
// It may outlive this object, which then hears nothing more from it.
class VolumeDetection final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VolumeDetection)

public:
    // Long enough for local mounts to answer, so that the first frame of the start screen has them.
    static constexpr int FirstAnswerWaitMs = 100;

    // `detector` must outlive the detections, whose threads use it for a few seconds at most.
    explicit VolumeDetection(VolumeDetector& detector, QObject* parent = nullptr);
    ~VolumeDetection() override;

    // Starts a detection, dropping whatever earlier ones still find, and waits FirstAnswerWaitMs at most
    // for it to end; what it has found by then is announced before this returns.
    void start();

Q_SIGNALS:
    // The volumes found so far by the latest detection, in the system's order.
    void volumesFound(const QList<Volume>& volumes);

private:
    struct Link;

    void takeLatest();

    VolumeDetector& m_detector;
    const std::shared_ptr<Link> m_link;
    quint64 m_announced = 0;
};

} // namespace orvane
