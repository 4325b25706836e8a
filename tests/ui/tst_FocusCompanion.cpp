/*
 * Moves the keyboard focus between line edits in a real window and checks when a FocusCompanion
 * calls back. The tests build a window of their own, which registers the companion widget with the
 * watch; they then either ask holds() directly or start watch() and count the calls in left. The
 * focus tests first wait for the window to become active, because focus changes take effect only
 * in an active window.
 */
#include "treemapview/FocusCompanion.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace orvane;

namespace {

// A window with the canvas, the companion holding two fields, and another field.
struct Window {
    QWidget window;
    QLineEdit* canvas = new QLineEdit(&window);
    QWidget* companion = new QWidget(&window);
    QLineEdit* first = new QLineEdit(companion);
    QLineEdit* second = new QLineEdit(companion);
    QLineEdit* other = new QLineEdit(&window);
    int left = 0;
    // Declared last, so it is built after canvas and destroyed before left and the window, whose
    // teardown can no longer reach the callback.
    FocusCompanion watch{canvas, [this] { ++left; }};

    Window() {
        auto* inside = new QVBoxLayout(companion);
        inside->addWidget(first);
        inside->addWidget(second);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(canvas);
        layout->addWidget(companion);
        layout->addWidget(other);
        watch.setWidget(companion);
        window.show();
    }
};

} // namespace

class tst_FocusCompanion : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void holdsTheCompanionAndWhatIsInIt() {
        Window w;
        QVERIFY(w.watch.holds(w.companion));
        QVERIFY(w.watch.holds(w.second));
        QVERIFY(!w.watch.holds(w.canvas));
        QVERIFY(!w.watch.holds(w.other));
        QVERIFY(!w.watch.holds(nullptr));
        // Takes first and second with it, as they are its children; holds() must then still give
        // an answer.
        delete w.companion;
        QVERIFY(!w.watch.holds(w.other));
    }

    // Within the companion and into a popup opened from it the tile stays; out of it, it goes once.
    void leavingTheCompanionEndsTheWatch() {
        Window w;
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        w.first->setFocus(Qt::TabFocusReason);
        w.watch.watch();
        // Starting twice must not count twice: left is to be 1, not 2, at the end.
        w.watch.watch();
        w.second->setFocus(Qt::TabFocusReason);
        QWidget popup(w.second, Qt::Popup);
        auto* inPopup = new QLineEdit(&popup);
        popup.show();
        QVERIFY(QTest::qWaitForWindowActive(&popup));
        inPopup->setFocus(Qt::OtherFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), inPopup);
        popup.close();
        // The focus comes back through the event loop once the popup has closed, hence the retry.
        QTRY_VERIFY(w.watch.holds(QApplication::focusWidget()));
        QCOMPARE(w.left, 0);
        w.other->setFocus(Qt::TabFocusReason);
        QCOMPARE(w.left, 1);
        // The watch ended with the first departure, so another round through the companion must
        // leave left at 1.
        w.first->setFocus(Qt::TabFocusReason);
        w.canvas->setFocus(Qt::TabFocusReason);
        w.other->setFocus(Qt::TabFocusReason);
        QCOMPARE(w.left, 1);
    }

    // Back to the canvas: the canvas holds the tile again, and the watch ends without a call.
    void backToTheCanvasEndsTheWatchQuietly() {
        Window w;
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        w.first->setFocus(Qt::TabFocusReason);
        w.watch.watch();
        w.canvas->setFocus(Qt::BacktabFocusReason);
        w.other->setFocus(Qt::TabFocusReason);
        QCOMPARE(w.left, 0);
    }
};

QTEST_MAIN(tst_FocusCompanion)
#include "tst_FocusCompanion.moc"
