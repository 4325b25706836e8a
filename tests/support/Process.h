#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvane::test {

struct ProcessOptions {
    QByteArray input{};
    // This process's environment when not given.
    std::optional<QProcessEnvironment> environment{};
    int timeoutMs = 120'000;
};

// What a program run to its end left behind.
struct ProcessResult {
    // It ended by itself, within the time, and was not killed by a signal.
    bool finished = false;
    int exitCode = -1;
    QByteArray output;
    QByteArray errors;

    bool succeeded() const { return finished && exitCode == 0; }
};

// Runs a program to its end, `input` on its standard input. The event loop keeps running meanwhile,
// so the program may talk to this process: drive a drag in it, or read a clipboard it owns. A
// program still running at the deadline is killed.
ProcessResult runProcess(const QString& program, const QStringList& arguments,
                         const ProcessOptions& options = {});

} // namespace orvane::test
