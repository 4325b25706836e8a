/*
 * Tests how AdministratorScan passes from waiting for authentication to a scan, a refusal or being
 * given up. A fake launcher covers the first two with a prepared stream or ending, and
 * PendingLauncher covers the rest by leaving the output pipe silent. The tests watch signals and
 * the state of AppState's coordinator. In all of them the administrator is declared after the
 * launcher and the state it refers to, so it is destroyed before them.
 */
#include "model/FileNode.h"
#include "model/FileTree.h"
#include "scan/ScanCoordinator.h"
#include "scan/ScanEvent.h"
#include "scan/ScanStreamWriter.h"
#include "state/AdministratorScan.h"
#include "state/AppState.h"

#include "FakePrivilegedScanLauncher.h"
#include "FakeTrash.h"
#include "TestTree.h"

#include <QSignalSpy>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

using namespace orvane;

namespace {

// An upper limit for slow machines, not a delay: the waits end as soon as their condition holds.
constexpr int TimeoutMs = 30'000;

// Builds in memory what a successful helper would send: the header, then a single Completed event
// that carries the whole tree under "/t".
QByteArray streamOf(const TransferNode& root) {
    QByteArray stream;
    // The comma drops the result of append, so the callback returns true for each piece.
    ScanStreamWriter writer([&](QByteArrayView bytes) { return stream.append(bytes), true; });
    writer.writeHeader();
    writer.write(ScanEvent{ScanEvent::Completed{root.write("/t"), "/t", 0.5, 1, {}}});
    return stream;
}

// A launcher whose helper never gets past its authentication: its output stays open and empty.
class PendingLauncher final : public PrivilegedScanLauncher {
public:
    Launch launch(const QByteArray&) override {
        auto process = std::make_unique<Process>();
        // A negative descriptor means the constructor could not make the pipe; that is reported as
        // a failed launch instead of handing out an unusable process.
        if (process->output() < 0)
            return {nullptr, QStringLiteral("pipe failed")};
        return {std::move(process), {}};
    }

private:
    class Process final : public PrivilegedScanProcess {
    public:
        Process() {
            // Both ends are marked as absent on failure, because the destructor would otherwise
            // close uninitialised numbers.
            if (pipe2(m_pipe, O_CLOEXEC) != 0)
                m_pipe[0] = m_pipe[1] = -1;
        }
        ~Process() override {
            // The write end is held open, unused, until here. Closing it sooner would let the
            // reader see the end of the output, which would no longer look like a pending
            // authentication.
            for (const int fd : m_pipe) {
                if (fd >= 0)
                    close(fd);
            }
        }
        int output() const override { return m_pipe[0]; }
        Ending finish() override { return {QStringLiteral("never"), 126}; }

    private:
        int m_pipe[2];
    };
};

} // namespace

class tst_AdministratorScan : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void runningHelperStartsTheScan();
    void refusalStartsNothing();
    void secondStartWhileWaitingIsIgnored();
    void givesUpAPendingAuthentication();
};

void tst_AdministratorScan::runningHelperStartsTheScan() {
    test::FakeTrash trash;
    AppState state(trash);
    test::FakePrivilegedScanLauncher launcher;
    launcher.stream = streamOf(test::folderRecord("t", {test::fileRecord("secret", 42)}));
    AdministratorScan administrator(launcher, state);
    QSignalSpy authenticating(&administrator, &AdministratorScan::authenticatingChanged);
    QSignalSpy refused(&administrator, &AdministratorScan::refused);

    administrator.start("/t");
    // Holds straight after start, before the event loop has run.
    QVERIFY(administrator.isAuthenticating());
    // Runs the event loop while it polls, so the stream can be read and the result delivered.
    QTRY_VERIFY_WITH_TIMEOUT(state.coordinator().scanResult(), TimeoutMs);
    QCOMPARE(state.coordinator().scanResult()->size(), quint64(42));
    QCOMPARE(launcher.folders, QList<QByteArray>{"/t"});
    QVERIFY(!administrator.isAuthenticating());
    // Two changes: one as the wait begins and one as it ends.
    QCOMPARE(authenticating.size(), 2);
    QCOMPARE(refused.size(), 0);
}

void tst_AdministratorScan::refusalStartsNothing() {
    test::FakeTrash trash;
    AppState state(trash);
    test::FakePrivilegedScanLauncher launcher;
    // The stream is left unset, so the ending is all this launcher is given to report.
    launcher.ending = {QStringLiteral("Authentication was cancelled"), 126};
    AdministratorScan administrator(launcher, state);
    QSignalSpy refused(&administrator, &AdministratorScan::refused);
    QSignalSpy scanning(&state.coordinator(), &ScanCoordinator::isScanningChanged);

    administrator.start("/t");
    // The wait sees only signals sent after it begins, so this also checks that the refusal
    // arrives later and not from within start.
    QVERIFY(refused.wait(TimeoutMs));
    QCOMPARE(refused.first().first().toString(), QStringLiteral("Authentication was cancelled"));
    QCOMPARE(scanning.size(), 0);
    QVERIFY(!administrator.isAuthenticating());
}

void tst_AdministratorScan::secondStartWhileWaitingIsIgnored() {
    test::FakeTrash trash;
    AppState state(trash);
    PendingLauncher launcher;
    AdministratorScan administrator(launcher, state);
    QSignalSpy authenticating(&administrator, &AdministratorScan::authenticatingChanged);
    administrator.start("/t");
    administrator.start("/u");
    // A second start that was accepted or that restarted the wait could add another change; the
    // count stays at the one from "/t".
    QCOMPARE(authenticating.size(), 1);
    QVERIFY(administrator.isAuthenticating());
}

void tst_AdministratorScan::givesUpAPendingAuthentication() {
    test::FakeTrash trash;
    AppState state(trash);
    PendingLauncher launcher;
    {
        // The inner scope destroys the administrator while its helper is still pending. If its
        // destructor waited for output, the test would hang here.
        AdministratorScan administrator(launcher, state);
        administrator.start("/t");
        // Lets the event loop run briefly, so that the wait is under way before it is abandoned.
        QTest::qWait(50);
    } // returns although the helper never answers
    // The state outlives the administrator and must not be left with a scan running.
    QVERIFY(!state.coordinator().isScanning());
}

// Provides an event loop without a GUI application, so these tests need no display.
QTEST_GUILESS_MAIN(tst_AdministratorScan)
#include "tst_AdministratorScan.moc"
