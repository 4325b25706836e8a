/*
 * Drives a whole content window, with a faked folder chooser and faked services, through real
 * scans of a small tree on disk. The tests reach the treemap screen through scanScratch() or
 * scanAndDrill(), then act on the window with toolbar actions, clicks, keys or calls to its state.
 * Results are read back from the view, the state and the counters of the fakes. Scans run beside
 * the event loop, so changes of screen are waited for rather than read at once. A failed check
 * leaves just the function it stands in, which is why callers of the helpers ask
 * QTest::currentTestFailed() before they go on.
 */
#include "ContentWindow.h"
#include "Fixtures.h"
#include "ScratchDir.h"
#include "app/BreadcrumbBar.h"
#include "app/ContentView.h"
#include "app/HeaderRow.h"
#include "app/ScanProgressOverlay.h"
#include "app/TesselBackgroundView.h"
#include "model/ByteFormatter.h"
#include "model/FileNode.h"
#include "panels/CollectorView.h"
#include "panels/SidebarView.h"
#include "panels/VolumeCard.h"
#include "scan/ScanCoordinator.h"
#include "state/AppState.h"
#include "style/Icons.h"
#include "treemapview/NavigateUpView.h"
#include "treemapview/TreemapCanvasView.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>

using namespace orvane;
using Screen = ContentView::Screen;

namespace {

// Real scans of small fixtures; they run slowly beside the rest of the suite under a sanitizer.
constexpr int ScanTimeoutMs = 60'000;

// The toolbar lists are compared whole, so the order of the titles counts as much as their
// presence.
const QStringList StartToolBar{"Scan Folder"};
const QStringList TopLevelToolBar{"Home", "Scan Folder", "Rescan", "Toggle Sidebar", "Toggle Detail"};
// One folder down or deeper, "Back" joins between "Home" and "Scan Folder"; the other items stay
// as they are at the top.
const QStringList BelowTopToolBar{"Home", "Back", "Scan Folder", "Rescan", "Toggle Sidebar", "Toggle Detail"};

// The state, the view and their fakes, with a small tree on disk to scan:
//   a/b/deep.bin 4000, a/one.bin 2000, x.bin 1000
struct Window : test::ContentWindow {
    // As a member of the derived struct, the folder is made after the base's view and state and
    // goes before them.
    test::ScratchDir scratch;

    // Several tests count on these sizes: a/b holds 4000, a holds 4000 + 2000 = 6000 and the root
    // 7000. By size, b comes before one.bin and a before x.bin. Change a file here and the
    // expected totals, row order and first tiles change too.
    Window() {
        scratch.makeFile("a/b/deep.bin", 4000);
        scratch.makeFile("a/one.bin", 2000);
        scratch.makeFile("x.bin", 1000);
    }

    // Finds hidden actions as well, since visibility is not looked at. An unknown title gives
    // null, which accessibleNamesAndRoles() uses to go on to the screen's own buttons; callers
    // that trigger the result at once need a title that exists.
    QAction* toolBarItem(const QString& title) const {
        for (QAction* action : view.toolBar()->actions()) {
            if (action->text() == title)
                return action;
        }
        return nullptr;
    }

    // Titles of the toolbar items present, in toolbar order.
    QStringList toolBarTitles() const {
        QStringList titles;
        for (QAction* action : view.toolBar()->actions()) {
            // An action without text has no title to compare, and a hidden one is not there for
            // the user, so neither enters the list.
            if (action->isVisible() && !action->text().isEmpty())
                titles << action->text();
        }
        return titles;
    }

    // The shown screen's button with this text, or null.
    QAbstractButton* screenButton(const QString& text) const {
        // The search covers all levels below the shown screen's widget and takes the first match,
        // hidden buttons included. The widget is asked for anew on each call, as it changes with
        // the screen.
        for (QAbstractButton* button : view.screenWidget()->findChildren<QAbstractButton*>()) {
            if (button->text() == text)
                return button;
        }
        return nullptr;
    }

    // The first subfolder of the folder shown.
    FileNodePtr firstSubfolder() const {
        // In the scratch tree the root and a have one subfolder each, so the order of the children
        // does not matter here. a/b has none and gives a null pointer, which makes two the deepest
        // drill-down.
        for (FileNode* child : state.currentRoot()->children()) {
            if (child->isDirectory())
                return child->shared();
        }
        return {};
    }
};

// Where the keyboard focus is, as a user reads it: a button by its accessible name, a sidebar row by
// its entry, the navigate-up control and the treemap by what they are.
QString focused() {
    // The particular types are tried before QAbstractButton, so that a control which is also a
    // button keeps its own wording. A widget of none of these types is given by its class name,
    // and a missing focus as "nothing", which makes a failed comparison readable.
    QWidget* widget = QApplication::focusWidget();
    // The sidebar is one widget that holds the focus for its rows, so the row has to be asked for
    // separately. This is what tells two stops within the sidebar apart in a walk.
    if (auto* sidebar = qobject_cast<SidebarView*>(widget))
        return QStringLiteral("row ") + sidebar->rowNode(sidebar->focusedRow())->displayName();
    if (qobject_cast<TreemapCanvasView*>(widget))
        return QStringLiteral("treemap");
    if (auto* up = qobject_cast<NavigateUpView*>(widget))
        return QStringLiteral("up from ") + up->text();
    // The accessible name wins over the text, as it can say more than the button shows; the
    // button's text serves when no such name is set.
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return button->accessibleName().isEmpty() ? button->text() : button->accessibleName();
    return widget ? QString::fromLatin1(widget->metaObject()->className()) : QStringLiteral("nothing");
}

// Where `count` presses of `key` take the focus, one after another.
QStringList walkFocus(Qt::Key key, int count) {
    QStringList visited;
    for (int i = 0; i < count; ++i) {
        // The focused widget is looked up again for each press, because the press before may have
        // moved the focus. Something must have the focus when the walk begins.
        QTest::keyClick(QApplication::focusWidget(), key);
        visited << focused();
    }
    return visited;
}

// Escape sent where the keyboard focus is; true when someone handled it.
bool pressEscape() {
    // The event is built by hand because its accepted flag is the result wanted here, and
    // QTest::keyClick() does not hand that back. QApplication offers a key to the focused widget
    // and then to its parents until one accepts it, so an event left unaccepted was passed on by
    // them.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(QApplication::focusWidget(), &press);
    return press.isAccepted();
}

// Turns the recorded emissions of screenChanged into a plain list, so that a test can compare the
// whole sequence of screens and notice an extra or missing step.
QList<Screen> screensOf(const QSignalSpy& spy) {
    QList<Screen> screens;
    for (const QList<QVariant>& emission : spy)
        screens << emission.at(0).value<Screen>();
    return screens;
}

} // namespace

// Tests share no window: each that needs one builds its own, with its own scratch folder, so their
// order does not matter. What holds for the whole run is set up in initTestCase().
class tst_ContentView : public QObject {
    Q_OBJECT

private:
    // Scans the window's scratch tree through the toolbar and waits for the treemap screen.
    static void scanScratch(Window& window) {
        // The answer must be in place before the action is triggered, as the chooser is asked
        // during the trigger. This counts as one chooser call, which later checks of chooser.calls
        // include.
        window.chooser.answer = window.scratch.path();
        window.toolBarItem(QStringLiteral("Scan Folder"))->trigger();
        // Waits with the event loop running, since the scan ends some time after the trigger has
        // returned. On a timeout the macro returns from this helper alone.
        QTRY_COMPARE_WITH_TIMEOUT(window.view.screen(), Screen::Treemap, ScanTimeoutMs);
        QVERIFY(window.state.currentRoot());
        QCOMPARE(window.state.currentRoot()->path(), window.scratch.path());
    }

    // Scans, then drills into `depth` nested subfolders.
    static void scanAndDrill(Window& window, int depth) {
        scanScratch(window);
        // Without this check a failed scan would run on into firstSubfolder(), which needs a
        // current root.
        if (QTest::currentTestFailed())
            return;
        // Each pass looks for a subfolder in the folder just entered: a first, then a/b. A depth
        // of 0 stays at the scan root.
        for (int level = 0; level < depth; ++level) {
            const FileNodePtr folder = window.firstSubfolder();
            QVERIFY(folder);
            window.state.drillDown(folder);
        }
        // The stack holds the scan root too, so two drill-downs give three entries.
        QCOMPARE(window.state.navigationStack().size(), depth + 1);
    }

private Q_SLOTS:
    // Runs once before the first test. The icon theme comes before any window is made, as
    // toolBarFollowsTheState() expects the toolbar items to have icons. The spies keep Screen
    // values in QVariants, from which screensOf() takes them back, hence the registration of the
    // type.
    void initTestCase() {
        Icons::installTheme();
        qRegisterMetaType<Screen>();
    }

    void launchShowsTheStartScreen() {
        Window window;
        QCOMPARE(window.view.screen(), Screen::Start);
        QCOMPARE(window.toolBarTitles(), StartToolBar);
        // "Choose Folder..." opens the same chooser as the toolbar.
        QAbstractButton* choose = window.screenButton(QStringLiteral("Choose Folder..."));
        QVERIFY(choose);
        choose->click();
        // The fake counts how often it is asked, so the click is checked without a real dialog.
        QCOMPARE(window.chooser.calls, 1);
        QVERIFY(window.view.minimumWidth() >= 800 && window.view.minimumHeight() >= 600);
    }

    // Behind the cards: 80 random tiles and the fixed one, masked clear over the top third and fading
    // in towards the bottom; they move only while the start screen is shown.
    void startScreenHasTheTileBackground() {
        Window window;
        // Looked for below the shown screen's widget, so that the background is proved to belong
        // to the start screen.
        auto* background = window.view.screenWidget()->findChild<TesselBackgroundView*>();
        QVERIFY(background);
        QCOMPARE(background->blocks().size(), 81);
        QColor faint(Qt::white);
        faint.setAlphaF(0.3f);
        // White with alpha 0, not Qt::transparent, which is black with alpha 0 and would not
        // compare equal to the expected stops.
        const QColor clear(255, 255, 255, 0);
        const QGradientStops mask{{0.0, clear}, {1.0 / 3, clear}, {2.0 / 3, faint}, {1.0, QColor(Qt::white)}};
        QCOMPARE(background->fadeMask(), mask);
        // The animation is checked once the window is really on screen. After hide() the check
        // follows with no wait, so the animation has to stop during the hiding itself.
        QVERIFY(QTest::qWaitForWindowExposed(&window.view));
        QVERIFY(background->isAnimating());
        window.view.hide();
        QVERIFY(!background->isAnimating());
    }

    // Access is taken away after the window was made, so the start screen has to be shown anew to
    // notice it. The fake counts the request in settingsOpened instead of opening anything.
    void openSettingsReachesTheAccessChecker() {
        Window window;
        window.services.fullDiskAccess.granted = false;
        // Shown again, the start screen asks the probe again.
        window.view.hide();
        window.view.show();
        QAbstractButton* open = window.screenButton(QStringLiteral("Open Settings"));
        QVERIFY(open);
        open->click();
        QCOMPARE(window.services.fullDiskAccess.settingsOpened, 1);
    }

    void screensFollowARealScan() {
        Window window;
        // The spy starts on the start screen, which is therefore not in its list; the first entry
        // is the change to the progress screen.
        QSignalSpy screens(&window.view, &ContentView::screenChanged);
        QList<bool> progressScreenIsTheOverlay;
        // The progress screen is gone by the time scanScratch() returns, so its widget is examined
        // while the signal is being delivered.
        connect(&window.view, &ContentView::screenChanged, this, [&](Screen screen) {
            if (screen == Screen::Progress)
                progressScreenIsTheOverlay
                    << bool(qobject_cast<ScanProgressOverlay*>(window.view.screenWidget()));
        });

        scanScratch(window);
        QCOMPARE(window.chooser.calls, 1);
        QCOMPARE(screensOf(screens), (QList<Screen>{Screen::Progress, Screen::Treemap}));
        // One entry, and a true one: the handler met the progress screen once, and its widget was
        // the overlay.
        QCOMPARE(progressScreenIsTheOverlay, QList<bool>{true});
        QCOMPARE(window.toolBarTitles(), TopLevelToolBar);

        // The header row: the scan root's crumb and the duration of the scan.
        auto* header = window.view.screenWidget()->findChild<HeaderRow*>();
        QVERIFY(header);
        const auto crumbs = header->findChild<BreadcrumbBar*>()->findChildren<QAbstractButton*>();
        // At the top the path consists of the scan root alone, hence one crumb.
        QCOMPARE(crumbs.size(), 1);
        QCOMPARE(crumbs.first()->text(), window.state.currentRoot()->displayName());
        // The duration is an optional and is dereferenced below, so its presence is checked first.
        QVERIFY(window.state.lastScanDuration());
        const QLabel* duration = header->findChild<QLabel*>(QStringLiteral("scanDuration"));
        // isVisibleTo() asks whether the label would show if the header did, which leaves out
        // whether the window itself is on screen.
        QVERIFY(duration->isVisibleTo(header));
        QCOMPARE(duration->text(), HeaderRow::durationText(*window.state.lastScanDuration()));

        window.toolBarItem(QStringLiteral("Home"))->trigger();
        QTRY_COMPARE(window.view.screen(), Screen::Start);
        // The spy has run since before the scan, so the whole round trip is in the list, with
        // "Home" adding a single change.
        QCOMPARE(screensOf(screens), (QList<Screen>{Screen::Progress, Screen::Treemap, Screen::Start}));
        QCOMPARE(window.toolBarTitles(), StartToolBar);
    }

    // A card of the start screen scans the mount point of its volume.
    void clickingAVolumeCardScansItsMountPoint() {
        Window window;
        Volume volume;
        volume.name = "scratch";
        // The mount point is the scratch folder, so that the click starts a real scan whose result
        // is known.
        volume.mountPoint = window.scratch.path();
        volume.totalBytes = 10'000;
        volume.freeBytes = 3'000;
        // The window exists already and has read its volumes, so the list set here shows up after
        // the next showing of the screen.
        window.services.volumeDetector.volumes = {volume};
        // The start screen reads the volumes whenever it is shown.
        window.view.hide();
        window.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window.view));
        const QList<VolumeCard*> cards = window.view.screenWidget()->findChildren<VolumeCard*>();
        QCOMPARE(cards.size(), qsizetype(1));
        QSignalSpy screens(&window.view, &ContentView::screenChanged);

        // A real mouse click at the centre of the card needs the card laid out, which is why the
        // window was waited for above.
        QTest::mouseClick(cards.first(), Qt::LeftButton, {}, cards.first()->rect().center());
        QTRY_COMPARE_WITH_TIMEOUT(window.view.screen(), Screen::Treemap, ScanTimeoutMs);
        QCOMPARE(screensOf(screens), (QList<Screen>{Screen::Progress, Screen::Treemap}));
        QCOMPARE(window.state.currentRoot()->path(), window.scratch.path());
        // 4000 + 2000 + 1000 bytes, the three files of the scratch tree.
        QCOMPARE(window.state.currentRoot()->size(), quint64(7000));
        // No chooser call, so the folder scanned can have come from the card alone.
        QCOMPARE(window.chooser.calls, 0);
    }

    // While a real scan runs, the progress screen counts the items as the walker reports them.
    void progressOfARealScanReachesTheProgressScreen() {
        Window window;
        QVERIFY(window.scratch.makeDir("many"));
        // A thousand small files give the walker enough to count that it reports progress before
        // the result is in. The three files of the ordinary scratch tree might be done before any
        // count is seen.
        QVERIFY(test::Fixtures::makeFiles(window.scratch.filePath("many"), 1000, [](qint64) { return 1; }));
        const ScanCoordinator& coordinator = window.state.coordinator();
        // The walker's counts and what the progress screen showed for each.
        QList<qint64> counts;
        QStringList shown;
        // The overlay exists from the change to the progress screen on, so the inner connection
        // can be made no earlier than in this handler.
        connect(&window.view, &ContentView::screenChanged, this, [&](Screen screen) {
            auto* overlay = qobject_cast<ScanProgressOverlay*>(window.view.screenWidget());
            if (screen != Screen::Progress || !overlay)
                return;
            // Connected after the screen's own connection, so the screen shows the progress already.
            connect(&coordinator, &ScanCoordinator::scanProgressChanged, overlay, [&, overlay] {
                // The overlay is also the context object of this connection, so the connection
                // ends with it and the captured pointer is not used after the screen is gone.
                const std::optional<ScanCoordinator::ScanProgress>& progress = coordinator.scanProgress();
                // Leaves out moments with nothing to compare: no progress, a count still at zero,
                // or a result already in, when the screen is about to be replaced.
                if (!progress || progress->scannedCount == 0 || coordinator.scanResult())
                    return;
                const auto* items = overlay->findChild<QLabel*>(QStringLiteral("itemsValue"));
                counts << progress->scannedCount;
                // A missing or hidden label is written down as "<hidden>" rather than skipped, so
                // that the comparison at the end fails on it.
                shown << (items && items->isVisibleTo(overlay) ? items->text() : QStringLiteral("<hidden>"));
            });
        });

        scanScratch(window);
        QVERIFY(!counts.isEmpty());
        // Without a lower bound the test would pass on a single early report. Of the thousand
        // files and more, at least 200 items must have been reported while the scan ran.
        QVERIFY(counts.last() >= 200);
        QStringList expected;
        // The expected texts use the system locale as the screen does, with its digit grouping:
        // where the comma groups digits, 1000 reads "1,000".
        for (const qint64 count : std::as_const(counts))
            expected << QLocale::system().toString(count);
        QCOMPARE(shown, expected);
    }

    void scanWithoutResultReturnsToTheStartScreen() {
        Window window;
        QSignalSpy screens(&window.view, &ContentView::screenChanged);
        // A path inside the scratch folder where nothing was made, so the scan starts and ends
        // without a tree.
        window.chooser.answer = window.scratch.filePath("missing");
        window.toolBarItem(QStringLiteral("Scan Folder"))->trigger();
        // Waits for two changes, not for the start screen: that is still the screen shown before
        // the scan begins, so waiting for it could succeed at once.
        QTRY_COMPARE_WITH_TIMEOUT(screens.size(), 2, ScanTimeoutMs);
        QCOMPARE(screensOf(screens), (QList<Screen>{Screen::Progress, Screen::Start}));
        QVERIFY(!window.state.currentRoot());
    }

    void toolBarFollowsTheState_data() {
        QTest::addColumn<int>("drillDowns");
        QTest::addColumn<QStringList>("titles");
        // Rows with one and two drill-downs expect the same titles, because "Back" depends on
        // being below the top and not on how deep.
        QTest::newRow("top level") << 0 << TopLevelToolBar;
        QTest::newRow("one drill-down") << 1 << BelowTopToolBar;
        QTest::newRow("two drill-downs") << 2 << BelowTopToolBar;
    }

    void toolBarFollowsTheState() {
        QFETCH(int, drillDowns);
        QFETCH(QStringList, titles);
        Window window;
        scanAndDrill(window, drillDowns);
        if (QTest::currentTestFailed())
            return;
        // Once the titles match, the lookups in the loop below find an item for each title, so the
        // result needs no null check.
        QCOMPARE(window.toolBarTitles(), titles);
        for (const QString& title : titles) {
            QAction* item = window.toolBarItem(title);
            QVERIFY(item->isEnabled());
            QVERIFY(!item->icon().isNull());
        }
        // The tooltips are worded differently from the titles, so they are checked on their own.
        QCOMPARE(window.toolBarItem(QStringLiteral("Toggle Sidebar"))->toolTip(),
                 QStringLiteral("Toggle sidebar"));
        QCOMPARE(window.toolBarItem(QStringLiteral("Toggle Detail"))->toolTip(),
                 QStringLiteral("Toggle detail panel"));

        // Index 0 is the scan root: the navigation goes straight to the top from any depth, and
        // "Back" has to leave the toolbar again. At the top level this changes nothing.
        window.state.navigateTo(0);
        QCOMPARE(window.toolBarTitles(), TopLevelToolBar);
    }

    void toolBarActions() {
        Window window;
        scanAndDrill(window, 2);
        if (QTest::currentTestFailed())
            return;
        window.toolBarItem(QStringLiteral("Back"))->trigger();
        // Two drill-downs made three entries (root, a, a/b); "Back" takes off the last one.
        QCOMPARE(window.state.navigationStack().size(), 2);

        // The value before is noted rather than assumed, so the test holds whichever way the
        // sidebar starts.
        const bool sidebar = window.state.showSidebar();
        window.toolBarItem(QStringLiteral("Toggle Sidebar"))->trigger();
        QCOMPARE(window.state.showSidebar(), !sidebar);
        const bool detail = window.state.showDetailPanel();
        window.toolBarItem(QStringLiteral("Toggle Detail"))->trigger();
        QCOMPARE(window.state.showDetailPanel(), !detail);
        // Asked once more to show that toggling the detail panel left the sidebar as it was.
        QCOMPARE(window.state.showSidebar(), !sidebar);
    }

    void rescanReturnsToTheTopOfANewTree() {
        Window window;
        scanAndDrill(window, 2);
        if (QTest::currentTestFailed())
            return;
        // Just the address is kept, for the comparison after the rescan. It does not keep the old
        // tree alive and must not be dereferenced once a new one has come.
        const FileNode* oldRoot = window.state.scanRoot().get();
        // 500 bytes more take the root from 7000 to 7500, so the size below shows that the disk
        // was read again.
        window.scratch.makeFile("added.bin", 500);
        QSignalSpy screens(&window.view, &ContentView::screenChanged);

        window.toolBarItem(QStringLiteral("Rescan"))->trigger();
        // The treemap screen is already shown when "Rescan" is triggered, so the test waits for
        // the two changes instead of for that screen.
        QTRY_COMPARE_WITH_TIMEOUT(screens.size(), 2, ScanTimeoutMs);
        QCOMPARE(screensOf(screens), (QList<Screen>{Screen::Progress, Screen::Treemap}));
        // The one call is that of the first scan; a rescan takes the folder it already has.
        QCOMPARE(window.chooser.calls, 1);
        // The navigation was at a/b before. It starts again with one entry, since the old folders
        // belong to the old tree.
        QCOMPARE(window.state.navigationStack().size(), 1);
        QVERIFY(window.state.currentRoot().get() != oldRoot);
        QCOMPARE(window.state.currentRoot()->path(), window.scratch.path());
        QCOMPARE(window.state.currentRoot()->size(), quint64(7500));
        const QLabel* duration =
            window.view.screenWidget()->findChild<QLabel*>(QStringLiteral("scanDuration"));
        QCOMPARE(duration->text(), HeaderRow::durationText(*window.state.lastScanDuration()));
    }

    void escapeGoesUpOnlyBelowTheTop() {
        Window window;
        // pressEscape() sends to the focused widget, and there is one for certain only when the
        // window is active.
        QVERIFY(QTest::qWaitForWindowActive(&window.view));
        QVERIFY(!pressEscape()); // start screen: passed on

        scanAndDrill(window, 0);
        if (QTest::currentTestFailed())
            return;
        // The change of screens must leave the focus within the window. Otherwise the Escape below
        // would go elsewhere and prove nothing about it.
        QVERIFY(window.view.isAncestorOf(QApplication::focusWidget()) ||
                QApplication::focusWidget() == &window.view);
        QVERIFY(!pressEscape());
        QCOMPARE(window.state.navigationStack().size(), 1);

        window.state.drillDown(window.firstSubfolder());
        // The folder "a" is remembered here, between two drill-downs, as the place the first
        // Escape has to lead back to.
        const FileNodePtr first = window.state.currentRoot();
        window.state.drillDown(window.firstSubfolder());
        // From a/b the first Escape goes to a and the second to the scan root. The third has
        // nowhere to go, so it is passed on and the stack keeps its one entry.
        QVERIFY(pressEscape());
        QCOMPARE(window.state.currentRoot(), first);
        QVERIFY(pressEscape());
        QCOMPARE(window.state.currentRoot(), window.state.scanRoot());
        QVERIFY(!pressEscape());
        QCOMPARE(window.state.navigationStack().size(), 1);
    }

    void cancelInTheChooserChangesNothing_data() {
        QTest::addColumn<int>("drillDowns");
        // A negative count stands for no scan at all, which leaves the window on its start screen.
        QTest::newRow("start screen") << -1;
        QTest::newRow("treemap screen") << 1;
    }

    void cancelInTheChooserChangesNothing() {
        QFETCH(int, drillDowns);
        Window window;
        if (drillDowns >= 0)
            scanAndDrill(window, drillDowns);
        if (QTest::currentTestFailed())
            return;
        // What the window shows is noted before the chooser opens. The widget's address is part of
        // it, so a screen that was rebuilt but looks the same is noticed too.
        const Screen screen = window.view.screen();
        QWidget* const screenWidget = window.view.screenWidget();
        const QList<FileNodePtr> stack = window.state.navigationStack();
        const QStringList toolBar = window.toolBarTitles();
        QSignalSpy screens(&window.view, &ContentView::screenChanged);
        // A scan started and stopped again could leave the same screen behind; this spy would
        // still have seen it.
        QSignalSpy scanning(&window.state.coordinator(), &ScanCoordinator::isScanningChanged);

        // An answer without a value stands for the chooser being cancelled. It replaces the folder
        // that scanScratch() left there.
        window.chooser.answer.reset();
        window.toolBarItem(QStringLiteral("Scan Folder"))->trigger();
        // Lets posted events run, so that a change made a little later is caught as well.
        QCoreApplication::processEvents();

        // The scan before, where there was one, used the chooser once; the cancelled one adds a
        // call.
        QCOMPARE(window.chooser.calls, drillDowns >= 0 ? 2 : 1);
        QCOMPARE(window.view.screen(), screen);
        QCOMPARE(window.view.screenWidget(), screenWidget);
        QCOMPARE(window.state.navigationStack(), stack);
        QCOMPARE(window.toolBarTitles(), toolBar);
        QVERIFY(screens.isEmpty());
        QVERIFY(scanning.isEmpty());
    }

    void anUnchangedResultIsNotANewScan() {
        Window window;
        scanAndDrill(window, 1);
        if (QTest::currentTestFailed())
            return;
        // The same tree announced again must not reset the navigation.
        Q_EMIT window.state.coordinator().scanResultChanged();
        // Still the scan root and a. Had the signal been taken for a new scan, the stack would be
        // back to one entry.
        QCOMPARE(window.state.navigationStack().size(), 2);
    }

    // The treemap screen one folder down, with a file selected and one collected: every control shows.
    static void prepareFullTreemapScreen(Window& window) {
        // One drill-down leads into "a", which gives the screen both a folder to go up to and rows
        // of its own. QtTest does not run this helper as a test, although it stands among the
        // slots, because it takes an argument.
        scanAndDrill(window, 1);
        if (QTest::currentTestFailed())
            return;
        // x.bin lies in the scan root and one.bin in the folder shown, so the collected file comes
        // from outside the current view while the selected one is part of it.
        for (FileNode* child : window.state.scanRoot()->children()) {
            if (child->name() == "x.bin")
                window.state.addToCollector(child->shared());
        }
        for (FileNode* child : window.state.currentRoot()->children()) {
            if (child->name() == "one.bin")
                window.state.setSelectedNode(child->shared());
        }
        showWholeToolBar(window);
        QVERIFY(QTest::qWaitForWindowActive(&window.view));
        // The chain is laid once the event loop has made the screen's controls.
        QCoreApplication::processEvents();
    }

    // Scans the scratch folder and gives the treemap the focus as Tab does; null on a failure.
    static TreemapCanvasView* tabIntoTheTreemap(Window& window) {
        scanScratch(window);
        // Returns null on a window that does not become active too. Callers leave on null, so a
        // failed scan does not lead them to a missing canvas.
        if (QTest::currentTestFailed() || !QTest::qWaitForWindowActive(&window.view))
            return nullptr;
        QCoreApplication::processEvents();
        auto* canvas = window.view.screenWidget()->findChild<TreemapCanvasView*>();
        // The focus event carries this reason, so the canvas can tell arrival by the keyboard from
        // other ways. The tests that use this helper expect a tile to be current straight after
        // it.
        canvas->setFocus(Qt::TabFocusReason);
        return canvas;
    }

    // Outside a main window the toolbar has no room of its own, and hides the items that do not fit.
    static void showWholeToolBar(Window& window) {
        // The size hint is the room the toolbar asks for to show its items side by side. Items
        // folded away could not take the focus in the walks.
        window.view.toolBar()->resize(window.view.toolBar()->sizeHint());
    }

    // Tab runs in reading order around the window and Shift+Tab back; each sidebar row is a stop.
    void tabFollowsTheReadingOrder() {
        Window window;
        prepareFullTreemapScreen(window);
        if (QTest::currentTestFailed())
            return;
        // The scratch folder's name is not fixed, so the text of its crumb is taken from the tree.
        const QString root = window.state.scanRoot()->displayName();
        // The list starts after "Home", where the focus is put first, and ends with "Home", which
        // shows that the chain closes. In the sidebar b (4000) stands before one.bin (2000).
        const QStringList order{"Back",
                                "Scan Folder",
                                "Rescan",
                                "Toggle Sidebar",
                                "Toggle Detail",
                                root,
                                "a",
                                "row b",
                                "row one.bin",
                                "up from a",
                                "treemap",
                                "Show in File Manager",
                                "Remove x.bin",
                                "Clear",
                                "Move to Trash",
                                "Home"};
        // An action cannot take the focus itself; the toolbar's button made for it can.
        window.view.toolBar()
            ->widgetForAction(window.toolBarItem(QStringLiteral("Home")))
            ->setFocus(Qt::TabFocusReason);
        QCOMPARE(focused(), QStringLiteral("Home"));
        QCOMPARE(walkFocus(Qt::Key_Tab, int(order.size())), order);

        // Going back from "Home" the order is the same in reverse: the last entry is dropped, the
        // rest turned round and "Home" put at the end. The walk then runs from "Move to Trash" to
        // "Back" and on to "Home".
        QStringList back = order.mid(0, order.size() - 1);
        std::reverse(back.begin(), back.end());
        back << "Home";
        QCOMPARE(walkFocus(Qt::Key_Backtab, int(back.size())), back);
    }

    // On the start screen: the toolbar, the volume cards, "Choose Folder...".
    void tabReachesTheVolumeCards() {
        Window window;
        // This card is the one scanned below, so its mount point is the scratch folder. The other
        // volume is there to show that each card is a stop.
        const Volume data{QUuid(), "data", window.scratch.path(), 10'000, 3'000};
        const Volume backup{QUuid(), "backup", "/media/backup", 10'000, 9'000};
        window.services.volumeDetector.volumes = {data, backup};
        window.view.hide();
        window.view.show();
        showWholeToolBar(window);
        QVERIFY(QTest::qWaitForWindowActive(&window.view));
        QCoreApplication::processEvents();
        window.view.toolBar()
            ->widgetForAction(window.toolBarItem(QStringLiteral("Scan Folder")))
            ->setFocus(Qt::TabFocusReason);
        // Four presses from "Scan Folder" pass both cards and the button and come round to "Scan
        // Folder" again, the one toolbar item on this screen.
        QCOMPARE(walkFocus(Qt::Key_Tab, 4),
                 (QStringList{"data", "backup", "Choose Folder...", "Scan Folder"}));
        // Enter on a card scans its volume.
        walkFocus(Qt::Key_Tab, 1);
        // The Tab just before went from "Scan Folder" to the first card, "data", so Return acts on
        // that one.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(window.view.screen(), Screen::Treemap, ScanTimeoutMs);
        QCOMPARE(window.state.currentRoot()->path(), window.scratch.path());
    }

    void accessibleNamesAndRoles_data() {
        // Either a title, looked up in the toolbar and then on the screen, or one of the short
        // keys that the test turns into a widget.
        QTest::addColumn<QString>("which");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("name"); // a pattern of the whole name
        const int button = QAccessible::Button;
        QTest::newRow("toolbar item") << "Rescan" << button << "Rescan";
        QTest::newRow("crumb") << "crumb" << button << "a";
        QTest::newRow("sidebar") << "sidebar" << int(QAccessible::List) << "Contents";
        // The formatted size goes into the pattern escaped, since it may hold characters with a
        // meaning there. Of the last part, the test asks no more than that it has no spaces.
        QTest::newRow("sidebar row") << "row" << int(QAccessible::ListItem)
                                     << "one\\.bin, " +
                                            QRegularExpression::escape(ByteFormatter::format(2000)) +
                                            ", \\S+";
        QTest::newRow("navigate-up") << "navigate-up" << button << "a";
        QTest::newRow("detail panel's reveal") << "Show in File Manager" << button << "Show in File Manager";
        QTest::newRow("chip's remove") << "remove" << button << "Remove x\\.bin";
        // A role of -1 means that the role is not compared, just the name.
        QTest::newRow("collector") << "collector" << -1
                                   << "1 item collected, " +
                                          QRegularExpression::escape(ByteFormatter::format(1000));
        QTest::newRow("Clear") << "Clear" << button << "Clear";
        QTest::newRow("Move to Trash") << "Move to Trash" << button << "Move to Trash";
    }

    // What assistive technology reads of each control: its role and its name.
    void accessibleNamesAndRoles() {
        QFETCH(QString, which);
        QFETCH(int, role);
        QFETCH(QString, name);
        Window window;
        prepareFullTreemapScreen(window);
        if (QTest::currentTestFailed())
            return;
        QWidget* screen = window.view.screenWidget();
        QAccessibleInterface* node = nullptr;
        if (which == QLatin1String("crumb")) {
            // The last crumb is the folder shown, which is "a" after one drill-down.
            node =
                QAccessible::queryAccessibleInterface(screen->findChild<BreadcrumbBar*>()->crumbs().last());
        } else if (which == QLatin1String("sidebar")) {
            node = QAccessible::queryAccessibleInterface(screen->findChild<SidebarView*>());
        } else if (which == QLatin1String("row")) {
            // Rows are the accessible children of the list. Index 1 is the second row, one.bin,
            // after the larger b.
            node = QAccessible::queryAccessibleInterface(screen->findChild<SidebarView*>())->child(1);
        } else if (which == QLatin1String("navigate-up")) {
            node = QAccessible::queryAccessibleInterface(screen->findChild<NavigateUpView*>());
        } else if (which == QLatin1String("collector")) {
            node = QAccessible::queryAccessibleInterface(screen->findChild<CollectorView*>());
        } else if (which == QLatin1String("remove")) {
            node = QAccessible::queryAccessibleInterface(
                screen->findChild<QAbstractButton*>(QStringLiteral("remove")));
        } else if (QAction* item = window.toolBarItem(which)) {
            // The toolbar's button for the action is asked, as that is the widget assistive
            // technology meets.
            node = QAccessible::queryAccessibleInterface(window.view.toolBar()->widgetForAction(item));
        } else {
            // Reached by titles the toolbar does not have: "Show in File Manager", "Clear" and
            // "Move to Trash".
            node = QAccessible::queryAccessibleInterface(window.screenButton(which));
        }
        QVERIFY(node);
        if (role >= 0)
            QCOMPARE(int(node->role()), role);
        const QString text = node->text(QAccessible::Name);
        // The pattern is anchored at both ends, so text before or after the expected name fails
        // the test. The actual name is printed in that case.
        QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(name)).match(text).hasMatch(),
                 qPrintable(text));
    }

    void breadcrumbTapNavigates() {
        Window window;
        scanAndDrill(window, 2);
        if (QTest::currentTestFailed())
            return;
        auto* bar = window.view.screenWidget()->findChild<BreadcrumbBar*>();
        // Crumbs taken out by a navigation wait for their deferred deletion and are still children
        // of the bar until then. Running those deletions now keeps them out of the count.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const auto crumbs = bar->findChildren<QAbstractButton*>();
        // The scan root, a and b. The click on index 1 therefore goes to a and leaves two entries
        // on the stack.
        QCOMPARE(crumbs.size(), 3);
        QTest::mouseClick(crumbs[1], Qt::LeftButton);
        QCOMPARE(window.state.navigationStack().size(), 2);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(bar->findChildren<QAbstractButton*>().size(), 2);
    }

    // Tab from the treemap to the detail panel's button keeps the panel on the keyboard's tile, a
    // folder too, which the button then reveals; Tab on lets the tile go.
    void detailPanelKeepsTheKeyboardsTile() {
        Window window;
        TreemapCanvasView* canvas = tabIntoTheTreemap(window);
        if (!canvas)
            return;
        // "a" is the scan root's largest entry, 6000 bytes against 1000 for x.bin, and is the tile
        // expected to be current on arrival by Tab.
        const FileNodePtr folder = window.firstSubfolder();
        QCOMPARE(window.state.hoveredNode(), folder);
        QCOMPARE(walkFocus(Qt::Key_Tab, 1), QStringList{"Show in File Manager"});
        // The focus has left the canvas, yet the tile must remain: the button works on the node
        // the panel shows.
        QCOMPARE(window.state.hoveredNode(), folder);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // The whole list is compared, so the folder has to be revealed exactly once.
        QCOMPARE(window.services.fileManager.revealed, QList<QByteArray>{folder->path()});
        walkFocus(Qt::Key_Tab, 1);
        QVERIFY(!window.state.hoveredNode());
        // The state and the canvas each know of a hovered tile, so both are asked whether it is
        // gone.
        QVERIFY(!canvas->hoveredBlock());
    }

    // After going up, by Backspace, Escape or a crumb, the folder just left is the keyboard's tile,
    // not the first one ("big.bin").
    void goingUpKeepsTheFolderLeftCurrent_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("Backspace") << "backspace";
        QTest::newRow("Escape") << "escape";
        QTest::newRow("crumb") << "crumb";
    }

    void goingUpKeepsTheFolderLeftCurrent() {
        QFETCH(QString, way);
        Window window;
        // At 9000 bytes this file outranks "a" with its 6000 and takes the first tile. Without it
        // "a" would be first anyway, and a kept tile could not be told from the first one.
        window.scratch.makeFile("big.bin", 9000);
        TreemapCanvasView* canvas = tabIntoTheTreemap(window);
        if (!canvas)
            return;
        QCOMPARE(canvas->hoveredBlock()->name, QByteArray("big.bin"));
        // "a" lies beside or below "big.bin", as the layout has it.
        QTest::keyClick(canvas, Qt::Key_Right);
        if (canvas->hoveredBlock()->name != "a")
            QTest::keyClick(canvas, Qt::Key_Down);
        QCOMPARE(canvas->hoveredBlock()->name, QByteArray("a"));
        QTest::keyClick(canvas, Qt::Key_Return);
        QCOMPARE(window.state.currentRoot()->name(), QByteArray("a"));
        // Inside a the larger entry, b, becomes current. That may take until the next layout,
        // hence the wait.
        QTRY_VERIFY(canvas->hoveredBlock() && canvas->hoveredBlock()->name == "b");

        if (way == QLatin1String("backspace")) {
            QTest::keyClick(canvas, Qt::Key_Backspace);
        } else if (way == QLatin1String("escape")) {
            QVERIFY(pressEscape());
        } else {
            // Crumbs from before the drill-down are cleared away first, so that the first button
            // found is the present crumb of the scan root.
            auto* bar = window.view.screenWidget()->findChild<BreadcrumbBar*>();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QTest::mouseClick(bar->findChildren<QAbstractButton*>().first(), Qt::LeftButton);
            // The click went to the crumb, so the focus is given back to the canvas the way Tab
            // would do it.
            canvas->setFocus(Qt::TabFocusReason);
        }
        QCOMPARE(window.state.currentRoot(), window.state.scanRoot());
        // "big.bin" is again the largest tile here, so finding "a" shows that the folder just left
        // was remembered. The state has to agree with the canvas.
        QTRY_VERIFY(canvas->hoveredBlock() && canvas->hoveredBlock()->name == "a");
        QCOMPARE(window.state.hoveredNode()->name(), QByteArray("a"));
    }
};

// Supplies a main() with a QApplication, which widgets need. The class with Q_OBJECT is defined in
// a .cpp file, so its moc output is included below it.
QTEST_MAIN(tst_ContentView)
#include "tst_ContentView.moc"
