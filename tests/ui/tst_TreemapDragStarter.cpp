/*
 * Checks how a TreemapDragStarter answers scripted mouse gestures, with no widget involved. A
 * table row lists step names and the answer expected for each step; step() turns a name into a
 * mouse event, and the test feeds the events in order to one starter, whose answers depend on the
 * steps before. The answers are gathered first and compared with the row's list as a whole.
 */
#include "treemapview/TreemapDragStarter.h"

#include <QApplication>
#include <QHash>
#include <QMouseEvent>
#include <QTest>

using namespace orvane;

namespace {

// One step of a gesture: a press, a move or a release, of the left or the right button; a move goes
// near the press (short of the drag distance) or far from it, with the left button held or not.
QMouseEvent step(const QString& name) {
    struct Step {
        QEvent::Type type;
        QPointF at;
        Qt::MouseButton button;
        Qt::MouseButtons held;
    };
    const QPointF press(50, 50);
    // With a drag distance of 10, near is (59, 50) and far is (50, 60): one short of the distance
    // sideways, and exactly on it downwards, so the rows pin both sides of the limit.
    const QPointF near = press + QPointF(QApplication::startDragDistance() - 1, 0);
    const QPointF far = press + QPointF(0, QApplication::startDragDistance());
    // The last value is the buttons down after the event: a press includes its own button and a
    // release leaves it out. A move is caused by no button.
    const QHash<QString, Step> steps{
        {"left press", {QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton}},
        {"right press", {QEvent::MouseButtonPress, press, Qt::RightButton, Qt::RightButton}},
        {"near move", {QEvent::MouseMove, near, Qt::NoButton, Qt::LeftButton}},
        {"far move", {QEvent::MouseMove, far, Qt::NoButton, Qt::LeftButton}},
        {"far move, no button", {QEvent::MouseMove, far, Qt::NoButton, Qt::NoButton}},
        {"left release", {QEvent::MouseButtonRelease, press, Qt::LeftButton, Qt::NoButton}},
        {"right release", {QEvent::MouseButtonRelease, press, Qt::RightButton, Qt::NoButton}},
    };
    // Looking up a missing key would quietly yield a default Step, so a misspelt name in a row has
    // to stop the run here.
    if (!steps.contains(name))
        qFatal("unknown step %s", qPrintable(name));
    // The hash is const, so the lookup returns a copy; binding it to a const reference keeps it
    // alive until the event is built.
    const Step& chosen = steps[name];
    return QMouseEvent(chosen.type, chosen.at, chosen.at, chosen.button, chosen.held, Qt::NoModifier);
}

} // namespace

class tst_TreemapDragStarter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each step's answer from the call its kind goes to: pressed() for a press, startsDrag() for a
    // move, clicks() for a release.
    void pressEndsAsClickOrDrag_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QList<bool>>("answers");
        QTest::newRow("press and release: a click")
            << QStringList{"left press", "left release"} << QList<bool>{true, true};
        QTest::newRow("a move short of the drag distance still clicks")
            << QStringList{"left press", "near move", "left release"} << QList<bool>{true, false, true};
        QTest::newRow("the drag distance starts one drag, and no click follows")
            << QStringList{"left press", "far move", "far move", "left release"}
            << QList<bool>{true, true, false, false};
        QTest::newRow("a move without the button held starts nothing")
            << QStringList{"left press", "far move, no button", "left release"}
            << QList<bool>{true, false, true};
        QTest::newRow("the right button neither clicks nor drags")
            << QStringList{"right press", "far move", "right release"} << QList<bool>{false, false, false};
        QTest::newRow("a release without its press is no click")
            << QStringList{"left release", "far move"} << QList<bool>{false, false};
        QTest::newRow("a right release leaves the left press followed")
            << QStringList{"left press", "right release", "left release"} << QList<bool>{true, false, true};
    }

    void pressEndsAsClickOrDrag() {
        QFETCH(QStringList, steps);
        QFETCH(QList<bool>, answers);
        // Made anew for each row, so no press carries over from the row before.
        TreemapDragStarter starter;
        QList<bool> given;
        for (const QString& name : steps) {
            const QMouseEvent event = step(name);
            if (event.type() == QEvent::MouseButtonPress)
                given.append(starter.pressed(event));
            else if (event.type() == QEvent::MouseMove)
                given.append(starter.startsDrag(event));
            else
                given.append(starter.clicks(event));
        }
        QCOMPARE(given, answers);
    }
};

QTEST_MAIN(tst_TreemapDragStarter)
#include "tst_TreemapDragStarter.moc"
