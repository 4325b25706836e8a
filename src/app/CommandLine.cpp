/*
 * Turns raw argument bytes into a request, supplies the help and version texts, and resolves a
 * folder argument within a time limit. parse() looks only at the form of the arguments and never
 * at the file system, so a missing folder shows up only in resolveFolder(). That one leaves the
 * system calls to a second thread and waits for its answer. Bad arguments and unusable folders
 * come back as complete message text for the caller to output.
 */
#include "CommandLine.h"

#include <sys/stat.h>

#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

namespace orvane::CommandLine {

namespace {

Request usageError(const QByteArray& message) {
    return {Action::UsageError,
            std::nullopt,
            "orvane: " + message + "\nTry 'orvane --help' for more information.\n",
            std::nullopt,
            {}};
}

QByteArray cannotScan(const QByteArray& argument, const char* reason) {
    return "orvane: cannot scan '" + argument + "': " + reason + "\n";
}

Folder resolveNow(const QByteArray& argument) {
    // With a null buffer realpath() allocates the result itself, hence the free() once the bytes
    // are copied.
    char* resolved = ::realpath(argument.constData(), nullptr);
    if (!resolved)
        return {std::nullopt, cannotScan(argument, std::strerror(errno))};
    QByteArray path(resolved);
    std::free(resolved);
    struct stat status {};
    if (::stat(path.constData(), &status) != 0)
        return {std::nullopt, cannotScan(argument, std::strerror(errno))};
    // realpath() succeeds for a regular file too, so the type needs its own check; no call has
    // failed here, so ENOTDIR is passed in place of errno.
    if (!S_ISDIR(status.st_mode))
        return {std::nullopt, cannotScan(argument, std::strerror(ENOTDIR))};
    return {path, {}};
}

} // namespace

Request parse(const QList<QByteArray>& arguments) {
    Request request;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QByteArray& argument = arguments[i];
        const qsizetype remaining = arguments.size() - i - 1;
        // A lone "-" counts as a folder, and so does anything after "--": `-- -x` names the folder
        // "-x".
        if (!optionsEnded && argument.startsWith('-') && argument != "-") {
            if (argument == "--") {
                optionsEnded = true;
            } else if (argument == "--help" || argument == "-h") {
                return {Action::ShowHelp, std::nullopt, {}, std::nullopt, {}};
            } else if (argument == "--version" || argument == "-v") {
                return {Action::ShowVersion, std::nullopt, {}, std::nullopt, {}};
            } else if (argument == "--open") {
                if (remaining < 1)
                    return usageError("'--open' needs the export file to open");
                // The next argument is taken whatever it looks like, even with a leading dash; a
                // repeated option replaces the earlier file.
                request.scanFile = arguments[++i];
            } else if (argument == "--export") {
                if (remaining < 2)
                    return usageError("'--export' needs the file to write and the folder to scan");
                request.action = Action::Export;
                request.exportFile = arguments[++i];
                // Catches a folder given before the option: `a --export f b` stops here and names
                // "b". Index i is at the export file by now, and the check of `remaining`
                // guarantees that i + 1 exists.
                if (request.folder)
                    return usageError("only one folder can be scanned, '" + arguments[i + 1] +
                                      "' is one too many");
                request.folder = arguments[++i];
            } else {
                return usageError("unknown option '" + argument + "'");
            }
        } else if (request.folder) {
            return usageError("only one folder can be scanned, '" + argument + "' is one too many");
        } else {
            request.folder = argument;
        }
    }
    // Checked after the loop so that the order of the arguments does not matter.
    if (request.scanFile && (request.folder || request.action == Action::Export))
        return usageError("'--open' shows an export file: no folder is scanned with it");
    return request;
}

QByteArray helpText() {
    return "Usage: orvane [OPTION]... [FOLDER]\n"
           "  or:  orvane --open FILE\n"
           "  or:  orvane --export FILE FOLDER\n"
           "Show where the space on a disk goes, as a treemap of a folder's contents.\n"
           "\n"
           "With FOLDER, scan it at once; without, start at the list of volumes.\n"
           "\n"
           "      --open FILE           show the scan in FILE, an export made by ncdu, gdu or\n"
           "                            Orvane (plain, gzip or zstd)\n"
           "      --export FILE FOLDER  scan FOLDER without a display and write its export in\n"
           "                            ncdu's format to FILE ('-' for standard output)\n"
           "  -h, --help                display this help and exit\n"
           "  -v, --version             output version information and exit\n";
}

QByteArray versionText() {
    return "orvane " ORVANE_VERSION "\n";
}

Folder resolveFolder(const QByteArray& argument, std::chrono::milliseconds patience) {
    struct Answer {
        std::mutex mutex;
        std::condition_variable given;
        std::optional<Folder> folder;
    };
    // Shared by both threads, because after a timeout the detached one may still write its answer
    // when the caller has long returned.
    const auto answer = std::make_shared<Answer>();
    std::thread([answer, argument] {
        // Done before the mutex is taken: wait_for() must get the mutex back before it can return,
        // so holding it through a blocked call would defeat the time limit.
        Folder folder = resolveNow(argument);
        const std::lock_guard lock(answer->mutex);
        answer->folder = std::move(folder);
        answer->given.notify_all();
    }).detach();
    std::unique_lock lock(answer->mutex);
    // The predicate covers an answer that came before the wait began, as well as spurious wakeups.
    if (!answer->given.wait_for(lock, patience, [&] { return answer->folder.has_value(); }))
        return {std::nullopt, cannotScan(argument, "its file system does not answer")};
    return *answer->folder;
}

} // namespace orvane::CommandLine
