/*
 * Drives the whole application through its real window, over fake system services and a fake
 * folder chooser, and checks the window's size, its menu, its toolbar and its tooltips. Each test
 * builds an Application of its own; the two that need a filled toolbar go through
 * showInsideAScannedFolder first, which shows the window, scans the scratch folder and drills one
 * level down. The scans themselves are real and finish later, from the event loop, so a test waits
 * for the treemap screen before it reads the tree from the state.
 */
#include "FakeFolderChooser.h"
#include "FakeSystemServices.h"
#include "ScratchDir.h"
#include "app/ContentView.h"
#include "app/OrvaneApp.h"
#include "model/FileNode.h"
#include "state/AppState.h"
#include "style/Icons.h"

#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>

using namespace orvane;

namespace {

// Real scans of small fixtures; they run slowly beside the rest of the suite under a sanitizer.
constexpr int ScanTimeoutMs = 60'000;

// The menu's title is compared without its ampersands, which only mark the mnemonic; the item's
// text is compared as it stands. text() returns a copy, so removing the ampersands leaves the menu
// itself alone. Gives null when no menu or no item matches.
QAction* menuItem(QMainWindow& window, const QString& menu, const QString& item) {
    for (QAction* top : window.menuBar()->actions()) {
        if (top->menu() && top->text().remove(QLatin1Char('&')) == menu) {
            for (QAction* action : top->menu()->actions()) {
                if (action->text() == item)
                    return action;
            }
        }
    }
    return nullptr;
}

// Matches the action's text exactly, so the titles here are those of the toolbar, not of the menu.
// Gives null when no action has the title.
QAction* toolBarItem(OrvaneApp& app, const QString& title) {
    for (QAction* action : app.contentView().toolBar()->actions()) {
        if (action->text() == title)
            return action;
    }
    return nullptr;
}

// The application on fakes, with a scratch folder that its chooser answers with.
struct Application {
    test::ScratchDir scratch;
    test::FakeSystemServices services;
    test::FakeFolderChooser chooser;
    // Declared last because it is built from the services and the chooser above; it is also
    // destroyed first, while both of them and the scratch folder still exist.
    OrvaneApp app{services.services(), chooser};

    Application() { chooser.answer = scratch.path(); }
};

} // namespace

class tst_OrvaneApp : public QObject {
    Q_OBJECT

private:
    // Shows the application, scans sub/deeper/file.bin through the chooser and goes into "sub".
    static void showInsideAScannedFolder(Application& application) {
        // The check macros return from this helper only, not from the test that called it, so a
        // caller has to ask QTest::currentTestFailed() before it goes on.
        QVERIFY(application.scratch.makeFile("sub/deeper/file.bin", 10));
        application.app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&application.app.window()));
        application.app.contentView().chooseFolder();
        QTRY_COMPARE_WITH_TIMEOUT(application.app.contentView().screen(), ContentView::Screen::Treemap,
                                  ScanTimeoutMs);
        AppState& state = application.app.appState();
        // "sub" is the only entry made in the scratch folder, so the first child is that folder.
        // Standing one level below the scan's root gives Back somewhere to go.
        state.drillDown(state.currentRoot()->children().front()->shared());
    }

private Q_SLOTS:
    // Runs once, before the first test builds a window.
    void initTestCase() { Icons::installTheme(); }

    void windowOpensWithItsContentAt900By650() {
        Application application;
        OrvaneApp& app = application.app;
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app.window()));
        QCOMPARE(app.window().centralWidget(), &app.contentView());
        QCOMPARE(app.contentView().size(), QSize(900, 650));
        QCOMPARE(app.contentView().screen(), ContentView::Screen::Start);

        // The content never gets smaller than 800 x 600.
        app.window().resize(300, 200);
        // The 300 x 200 is asked of the window, while the limit is read from the content inside
        // it, which may take its final size only after more events; hence the retrying check.
        QTRY_VERIFY(app.contentView().width() >= 800 && app.contentView().height() >= 600);
    }

    void fileMenuHasScanFolder() {
        Application application;
        QAction* scanFolder =
            menuItem(application.app.window(), QStringLiteral("File"), QStringLiteral("Scan Folder..."));
        QVERIFY(scanFolder);
        QCOMPARE(scanFolder->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    }

    void everyWayToScanAFolderStartsTheSameScan_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("menu item") << QStringLiteral("menu");
        QTest::newRow("Ctrl+O") << QStringLiteral("shortcut");
        QTest::newRow("toolbar button") << QStringLiteral("toolbar");
    }

    // All three ways must ask the chooser exactly once and end in a tree rooted at the scratch
    // folder, whose size is that of its one file, 1234 bytes.
    void everyWayToScanAFolderStartsTheSameScan() {
        QFETCH(QString, way);
        Application application;
        QVERIFY(application.scratch.makeFile("sub/file.bin", 1234));
        OrvaneApp& app = application.app;
        app.show();
        // Active, not merely exposed: a shortcut is matched only in the active window.
        QVERIFY(QTest::qWaitForWindowActive(&app.window()));

        if (way == QLatin1String("menu")) {
            menuItem(app.window(), QStringLiteral("File"), QStringLiteral("Scan Folder..."))->trigger();
        } else if (way == QLatin1String("shortcut")) {
            QTest::keySequence(&app.window(), QKeySequence(QStringLiteral("Ctrl+O")));
        } else {
            // The toolbar's title has no dots, unlike the menu's "Scan Folder...". The click goes
            // to the widget that the toolbar made for the action, so the button itself is tested
            // and not just its action.
            QWidget* button =
                app.contentView().toolBar()->widgetForAction(toolBarItem(app, QStringLiteral("Scan Folder")));
            QTest::mouseClick(button, Qt::LeftButton);
        }
        // Checked without a wait: the chooser has to be asked while the trigger, key or click is
        // handled. Only the scan that follows takes time.
        QCOMPARE(application.chooser.calls, 1);
        QTRY_COMPARE_WITH_TIMEOUT(app.contentView().screen(), ContentView::Screen::Treemap, ScanTimeoutMs);
        QCOMPARE(app.appState().currentRoot()->path(), application.scratch.path());
        QCOMPARE(app.appState().currentRoot()->size(), quint64(1234));
    }

    void navigationAtTheLeadingEndActionsAtTheTrailingEnd() {
        Application application;
        showInsideAScannedFolder(application);
        // A failed check inside the helper has ended only the helper; without this return the test
        // would go on with no scanned tree.
        if (QTest::currentTestFailed())
            return;
        OrvaneApp& app = application.app;

        QToolBar* toolBar = app.contentView().toolBar();
        QTRY_VERIFY(toolBar->widgetForAction(toolBarItem(app, QStringLiteral("Back")))->isVisible());
        // Geometry in the toolbar's own coordinates. QRect::right() is the last column inside the
        // rectangle: a button at left 10 and 50 wide has right 59, so a neighbour starting at 60
        // passes the comparisons below and one starting at 59 overlaps it and fails.
        const auto at = [&](const QString& title) {
            return toolBar->widgetForAction(toolBarItem(app, title))->geometry();
        };
        // Home and Back packed at the left, the four actions at the right, free room between them.
        QVERIFY(at(QStringLiteral("Home")).left() < 20);
        QVERIFY(at(QStringLiteral("Back")).left() > at(QStringLiteral("Home")).right());
        QVERIFY(at(QStringLiteral("Scan Folder")).left() - at(QStringLiteral("Back")).right() > 100);
        QVERIFY(at(QStringLiteral("Rescan")).left() > at(QStringLiteral("Scan Folder")).right());
        QVERIFY(at(QStringLiteral("Toggle Sidebar")).left() > at(QStringLiteral("Rescan")).right());
        QVERIFY(at(QStringLiteral("Toggle Detail")).left() > at(QStringLiteral("Toggle Sidebar")).right());
        QVERIFY(at(QStringLiteral("Toggle Detail")).right() > toolBar->width() - 20);
        for (const char* title :
             {"Home", "Back", "Scan Folder", "Rescan", "Toggle Sidebar", "Toggle Detail"}) {
            auto* button =
                qobject_cast<QToolButton*>(toolBar->widgetForAction(toolBarItem(app, QLatin1String(title))));
            QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
        }
    }

    void onlyItemsWithAHelpTextShowATooltip() {
        Application application;
        showInsideAScannedFolder(application);
        if (QTest::currentTestFailed())
            return;
        OrvaneApp& app = application.app;

        // An action without a tooltip of its own reports its text as one, so a plain toolbar
        // button would repeat its title. The empty entries check that this does not happen.
        const QList<std::pair<const char*, const char*>> expected{{"Home", ""},
                                                                  {"Back", ""},
                                                                  {"Scan Folder", ""},
                                                                  {"Rescan", ""},
                                                                  {"Toggle Sidebar", "Toggle sidebar"},
                                                                  {"Toggle Detail", "Toggle detail panel"}};
        for (const auto& [title, tooltip] : expected) {
            // QToolTip keeps one tip for the whole application, so one left by an earlier round is
            // dismissed before this button is asked.
            QToolTip::hideText();
            QWidget* button =
                app.contentView().toolBar()->widgetForAction(toolBarItem(app, QLatin1String(title)));
            QTRY_VERIFY(button->isVisible());
            // Sent by hand, so the test need not rest the pointer on the button and wait for the
            // tooltip's delay. The event wants the same point twice, in the button's coordinates
            // and in the screen's.
            QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), button->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(button, &help);
            QCOMPARE(QToolTip::text(), QLatin1String(tooltip));
        }
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so moc's output is
// included after it.
QTEST_MAIN(tst_OrvaneApp)
#include "tst_OrvaneApp.moc"
