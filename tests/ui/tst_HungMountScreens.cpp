/*
 * Runs the whole app against a mount that hangs and checks that the start screen still lists the
 * volumes that answer. Before each test a scratch folder gets a hung file system mounted on it;
 * the test then starts the app, polls the volume cards until "/" appears, and checks that the hung
 * mount has no card. The mount is confirmed to be still hung around these checks, because a mount
 * released early would prove nothing.
 */
#include "FakeFolderChooser.h"
#include "FakeSystemServices.h"
#include "HungFileSystem.h"
#include "ScratchDir.h"
#include "app/ContentView.h"
#include "app/OrvaneApp.h"
#include "panels/VolumeCard.h"
#include "state/AppState.h"
#include "system/linux/LinuxVolumeDetector.h"

#include <QAction>
#include <QMainWindow>
#include <QTest>
#include <QToolBar>

// The start screen, at launch and after "Home", with a mount on the machine that does not answer
// (orvane-hung-fs): the real volume detector, fakes for the other services.

using namespace orvane;
using orvane::test::HungFileSystem;

namespace {

constexpr int WaitMs = 20'000; // well below HungFileSystem::ReleaseAfter

// Members are built in this order and destroyed in reverse: the fakes, the detector and the
// chooser must exist before the services and the app that are given them, and the app goes first.
struct Application {
    test::FakeSystemServices fakes;
    LinuxVolumeDetector volumeDetector;
    test::FakeFolderChooser chooser;
    SystemServices services{fakes.trash,    fakes.fileManager,    fakes.clipboard,
                            volumeDetector, fakes.fullDiskAccess, fakes.privilegedScan};
    OrvaneApp app{services, chooser};

    // Collected afresh from the cards now in the window, so it can be polled while volumes are
    // still coming in.
    QByteArrayList cardMountPoints() const {
        QByteArrayList points;
        for (const VolumeCard* card : app.window().findChildren<VolumeCard*>())
            points << card->volume().mountPoint;
        return points;
    }
    // Compares the whole title; nullptr when no action has it, so callers check before they
    // trigger.
    QAction* toolBarItem(const QString& title) const {
        for (QAction* action : app.contentView().toolBar()->actions()) {
            if (action->text() == title)
                return action;
        }
        return nullptr;
    }
};

} // namespace

class tst_HungMountScreens final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The mount point must exist before the mount. scanned/ lies beside it, not above it, so
    // scanning that folder does not run into the hung mount.
    void init() {
        QVERIFY(m_dir.makeDir("mnt") && m_dir.makeFile("scanned/f", 10));
        m_hung = std::make_unique<HungFileSystem>(m_dir.filePath("mnt"));
        if (!m_hung->isMounted())
            QSKIP("a FUSE file system cannot be mounted here (needs root or /dev/fuse)");
    }
    void cleanup() { m_hung.reset(); }

    // The window is painted while the mount still hangs, and the other volumes come as they answer.
    void startScreenListsTheOthers() {
        Application application;
        application.app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&application.app.window()));
        QVERIFY(m_hung->isStillHung());
        QTRY_VERIFY_WITH_TIMEOUT(application.cardMountPoints().contains("/"), WaitMs);
        QVERIFY(!application.cardMountPoints().contains(m_dir.filePath("mnt")));
        // Still hung at the end as well: "/" was listed while the other mount gave no answer.
        QVERIFY(m_hung->isStillHung());
    }

    void homeListsTheOthers() {
        Application application;
        application.app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&application.app.window()));
        application.app.appState().scan(m_dir.filePath("scanned"));
        // The scan must have reached the treemap first, or "Home" would have no other screen to
        // leave.
        QTRY_COMPARE_WITH_TIMEOUT(application.app.contentView().screen(), ContentView::Screen::Treemap,
                                  WaitMs);
        // The cards of the first showing go; those of the new one come.
        QAction* home = application.toolBarItem(QStringLiteral("Home"));
        QVERIFY(home);
        home->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(application.app.contentView().screen(), ContentView::Screen::Start, WaitMs);
        QVERIFY(m_hung->isStillHung());
        QTRY_VERIFY_WITH_TIMEOUT(application.cardMountPoints().contains("/"), WaitMs);
        QVERIFY(!application.cardMountPoints().contains(m_dir.filePath("mnt")));
        QVERIFY(m_hung->isStillHung());
    }

private:
    test::ScratchDir m_dir;
    // Declared after m_dir, so it is destroyed before the folder it is mounted on.
    std::unique_ptr<HungFileSystem> m_hung;
};

QTEST_MAIN(tst_HungMountScreens)
#include "tst_HungMountScreens.moc"
