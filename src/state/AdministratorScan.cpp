/*
 * Launches the scan helper on a second thread, waits there for its first bytes and begins the scan
 * back on the main thread. start() runs wait(), which leaves its result in m_arrival and queues
 * conclude(); that either emits refused() or passes the process and the bytes already read to
 * AppState. m_isAuthenticating holds off a second start until conclude() has run.
 */
#include "AdministratorScan.h"

#include "AppState.h"
#include "PrivilegedScanStream.h"
#include "scan/ScanStreamFormat.h"
#include "system/PrivilegedScanLauncher.h"

#include <QMetaObject>

namespace orvane {

AdministratorScan::AdministratorScan(PrivilegedScanLauncher& launcher, AppState& state, QObject* parent)
    : QObject(parent), m_launcher(launcher), m_state(state) {}

AdministratorScan::~AdministratorScan() {
    // Set before the join: the read in wait() asks for it, and without it the join would last
    // until the helper answered.
    m_isAbandoned = true;
    if (m_waiter.joinable())
        m_waiter.join();
}

void AdministratorScan::start(const QByteArray& folder) {
    if (m_isAuthenticating)
        return;
    if (m_waiter.joinable())
        m_waiter.join(); // the last wait is over: it has reported
    setAuthenticating(true);
    m_waiter = std::thread([this, folder] { wait(folder); });
}

void AdministratorScan::wait(const QByteArray& folder) {
    PrivilegedScanLauncher::Launch launch = m_launcher.launch(folder);
    std::shared_ptr<PrivilegedScanProcess> process = std::move(launch.process);
    QByteArray received;
    QString refusal = launch.refusal;
    if (process) {
        // The helper's header comes once it runs with root's rights, after the password.
        const qsizetype header = ScanStreamFormat::Magic.size() + 1;
        PrivilegedScanStream::ReadResult result = PrivilegedScanStream::ReadResult::Data;
        // One read may bring less than the header, so reading goes on until it is whole or the
        // stream ends.
        while (received.size() < header && result == PrivilegedScanStream::ReadResult::Data)
            result = PrivilegedScanStream::readSome(process->output(), received,
                                                    [this] { return m_isAbandoned.load(); });
        if (result == PrivilegedScanStream::ReadResult::Stopped)
            return;
        // Not one byte counts as a refusal; a partial header still goes on to the walk.
        if (received.isEmpty()) {
            const PrivilegedScanProcess::Ending ending = process->finish();
            process.reset();
            refusal =
                !ending.refusal.isEmpty()
                    ? ending.refusal
                    : QStringLiteral("The scan helper could not start (status %1)").arg(ending.exitCode);
        }
    }
    {
        const std::lock_guard lock(m_arrivalMutex);
        m_arrival = {folder, std::move(process), std::move(received), std::move(refusal)};
    }
    QMetaObject::invokeMethod(this, &AdministratorScan::conclude, Qt::QueuedConnection);
}

void AdministratorScan::conclude() {
    Arrival arrival;
    {
        const std::lock_guard lock(m_arrivalMutex);
        std::swap(arrival, m_arrival);
    }
    // Comes before refused(), so that a slot of that signal may call start() again.
    setAuthenticating(false);
    if (!arrival.process) {
        Q_EMIT refused(arrival.refusal);
        return;
    }
    // What comes now is the helper's: a stream it did not write ends the scan with an error.
    m_state.scanThrough(arrival.folder, PrivilegedScanStream::walk(arrival.process, arrival.received));
}

void AdministratorScan::setAuthenticating(bool isAuthenticating) {
    if (m_isAuthenticating == isAuthenticating)
        return;
    m_isAuthenticating = isAuthenticating;
    Q_EMIT authenticatingChanged(isAuthenticating);
}

} // namespace orvane
