#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace orvane {

class AppState;
class PrivilegedScanLauncher;
class PrivilegedScanProcess;

// "Scan as Administrator": starts the scan helper for a folder and waits, away from the main thread,
// until it runs (authentication done) or is refused. Only then does the scan begin, as a rescan would,
// so a refusal changes nothing but the reason it gives. Main thread.
class AdministratorScan final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AdministratorScan)

public:
    AdministratorScan(PrivilegedScanLauncher& launcher, AppState& state, QObject* parent = nullptr);
    // Gives up an authentication still pending.
    ~AdministratorScan() override;

    // Ignored while an authentication is pending.
    void start(const QByteArray& folder);
    bool isAuthenticating() const { return m_isAuthenticating; }

Q_SIGNALS:
    void authenticatingChanged(bool isAuthenticating);
    // The helper did not run: `reason` in one line.
    void refused(const QString& reason);

private:
    // What the waiting thread hands over: the helper and its first bytes, or why there are none.
    struct Arrival {
        QByteArray folder;
        std::shared_ptr<PrivilegedScanProcess> process;
        QByteArray received;
        QString refusal;
    };

    // On the waiting thread.
    void wait(const QByteArray& folder);
    void conclude();
    void setAuthenticating(bool isAuthenticating);

    PrivilegedScanLauncher& m_launcher;
    AppState& m_state;
    bool m_isAuthenticating = false;
    std::atomic<bool> m_isAbandoned = false;
    std::thread m_waiter;
    // Taken over by the main thread under the lock, so the waiting thread never frees what it reads.
    std::mutex m_arrivalMutex;
    Arrival m_arrival;
};

} // namespace orvane
