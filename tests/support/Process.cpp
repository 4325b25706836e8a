/*
 * Runs a child process inside a local event loop, which ends when the process finishes, fails to
 * start or runs out of time. The state afterwards tells these cases apart.
 */
#include "Process.h"

#include <QEventLoop>
#include <QProcess>
#include <QTimer>

namespace orvane::test {

ProcessResult runProcess(const QString& program, const QStringList& arguments,
                         const ProcessOptions& options) {
    QProcess process;
    if (options.environment)
        process.setProcessEnvironment(*options.environment);
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            loop.quit();
    });
    QTimer::singleShot(options.timeoutMs, &loop, &QEventLoop::quit);
    process.start(program, arguments);
    if (!process.waitForStarted())
        return {};
    process.write(options.input);
    process.closeWriteChannel();
    // A quit() sent before exec() is lost, so a process that is already over must not enter the
    // loop.
    if (process.state() != QProcess::NotRunning)
        loop.exec();
    const bool finished =
        process.state() == QProcess::NotRunning && process.exitStatus() == QProcess::NormalExit;
    if (!finished) {
        // Killed and waited for, so that the output read below holds what came before the
        // deadline.
        process.kill();
        process.waitForFinished();
    }
    return {finished, process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

} // namespace orvane::test
