#pragma once

#include <QByteArray>
#include <QList>

#include <chrono>
#include <optional>

namespace orvane {

// The command line: `orvane [FOLDER]`, `orvane --open FILE`, `orvane --export FILE FOLDER`,
// `orvane --help`, `orvane --version`. Arguments are taken as the raw bytes of argv, so a folder whose
// name is not UTF-8 arrives intact.
namespace CommandLine {

enum class Action { Run, Export, ShowHelp, ShowVersion, UsageError };

struct Request {
    Action action = Action::Run;
    // The folder argument as given (Run and Export).
    std::optional<QByteArray> folder;
    // What was wrong (UsageError only).
    QByteArray error;
    // The export file to open (Run only).
    std::optional<QByteArray> scanFile;
    // Where the export goes, "-" for standard output (Export only).
    QByteArray exportFile;
};

// `arguments` without the program name.
Request parse(const QList<QByteArray>& arguments);

QByteArray helpText();
QByteArray versionText();

struct Folder {
    // The absolute path with every symbolic link resolved, when the argument names an existing folder.
    std::optional<QByteArray> path;
    // Why it cannot be scanned, otherwise.
    QByteArray error;
};

// Resolves beside the calling thread, which waits `patience` at most: a folder on a mount that does not
// answer is reported as such, and the thread that waits on the mount is left to end on its own.
Folder resolveFolder(const QByteArray& argument,
                     std::chrono::milliseconds patience = std::chrono::milliseconds(2000));

} // namespace CommandLine

} // namespace orvane
