#include "system/VolumeDetection.h"
#include "system/VolumeDetector.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

using namespace orvane;

Q_DECLARE_METATYPE(QList<orvane::Volume>)

namespace {

constexpr int WaitMs = 20'000;

// Finds /a then /b. While `hangs` is set, a detection stops after /a until released, as one stuck
// on a mount does.
class ScriptedDetector final : public VolumeDetector {
public:
    using VolumeDetector::detectVolumes;
    QList<Volume> detectVolumes(const Progress& progress) override {
        const bool hangsThisTime = hangs.exchange(false);
        QList<Volume> found{volume("/a")};
        if (progress)
            progress(found);
        while (hangsThisTime && !released)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        found << volume("/b");
        ++returned;
        return found;
    }

    std::atomic<bool> hangs = false;
    std::atomic<bool> released = false;
    std::atomic<int> returned = 0;

private:
    static Volume volume(const QByteArray& mountPoint) {
        Volume volume;
        volume.id = QUuid::createUuid();
        volume.mountPoint = mountPoint;
        volume.totalBytes = 1000;
        return volume;
    }
};

QByteArrayList mountPointsOf(const QSignalSpy& spy, qsizetype index) {
    QByteArrayList points;
    for (const Volume& volume : spy.at(index).at(0).value<QList<Volume>>())
        points << volume.mountPoint;
    return points;
}

} // namespace

class tst_VolumeDetection final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { qRegisterMetaType<QList<Volume>>(); }

    // Local mounts answer in time for the first frame (on a machine not too busy to start a thread in
    // FirstAnswerWaitMs): announced before start() returns, once.
    void quickAnswer() {
        ScriptedDetector detector;
        VolumeDetection detection(detector);
        QSignalSpy found(&detection, &VolumeDetection::volumesFound);
        detection.start();
        QTRY_VERIFY_WITH_TIMEOUT(!found.isEmpty(), WaitMs);
        QCOMPARE(mountPointsOf(found, found.size() - 1), (QByteArrayList{"/a", "/b"}));
        QCoreApplication::sendPostedEvents();
        QVERIFY(found.size() <= 2);
    }

    // A detection stuck on a mount: start() returns with what has answered, the rest comes later.
    void stuckDetectionAnnouncesWhatHasAnswered() {
        ScriptedDetector detector;
        detector.hangs = true;
        VolumeDetection detection(detector);
        QSignalSpy found(&detection, &VolumeDetection::volumesFound);
        detection.start();
        QTRY_COMPARE_WITH_TIMEOUT(found.size(), 1, WaitMs);
        QCOMPARE(mountPointsOf(found, 0), QByteArrayList{"/a"});
        detector.released = true;
        QTRY_COMPARE_WITH_TIMEOUT(found.size(), 2, WaitMs);
        QCOMPARE(mountPointsOf(found, 1), (QByteArrayList{"/a", "/b"}));
    }

    // What a detection that was started again finds late is dropped.
    void supersededDetectionIsDropped() {
        ScriptedDetector detector;
        detector.hangs = true;
        VolumeDetection detection(detector);
        QSignalSpy found(&detection, &VolumeDetection::volumesFound);
        detection.start();
        detection.start();
        QTRY_VERIFY_WITH_TIMEOUT(!found.isEmpty() && mountPointsOf(found, found.size() - 1).size() == 2,
                                 WaitMs);
        const qsizetype announced = found.size();
        detector.released = true;
        QTRY_COMPARE_WITH_TIMEOUT(detector.returned.load(), 2, WaitMs);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(found.size(), announced);
    }

    // The detection goes while its thread is stuck; the thread, once released, finds nobody to tell.
    void outlivedByItsThread() {
        ScriptedDetector detector;
        detector.hangs = true;
        {
            VolumeDetection detection(detector);
            detection.start();
        }
        detector.released = true;
        QTRY_COMPARE_WITH_TIMEOUT(detector.returned.load(), 1, WaitMs);
        QCoreApplication::sendPostedEvents();
    }
};

QTEST_GUILESS_MAIN(tst_VolumeDetection)
#include "tst_VolumeDetection.moc"
