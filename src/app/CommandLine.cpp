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
    return {Action::UsageError, std::nullopt,
            "orvane: " + message + "\nTry 'orvane --help' for more information.\n"};
}

QByteArray cannotScan(const QByteArray& argument, const char* reason) {
    return "orvane: cannot scan '" + argument + "': " + reason + "\n";
}

Folder resolveNow(const QByteArray& argument) {
    char* resolved = ::realpath(argument.constData(), nullptr);
    if (!resolved)
        return {std::nullopt, cannotScan(argument, std::strerror(errno))};
    QByteArray path(resolved);
    std::free(resolved);
    struct stat status {};
    if (::stat(path.constData(), &status) != 0)
        return {std::nullopt, cannotScan(argument, std::strerror(errno))};
    if (!S_ISDIR(status.st_mode))
        return {std::nullopt, cannotScan(argument, std::strerror(ENOTDIR))};
    return {path, {}};
}

} // namespace

Request parse(const QList<QByteArray>& arguments) {
    Request request;
    bool optionsEnded = false;
    for (const QByteArray& argument : arguments) {
        if (!optionsEnded && argument.startsWith('-') && argument != "-") {
            if (argument == "--") {
                optionsEnded = true;
            } else if (argument == "--help" || argument == "-h") {
                return {Action::ShowHelp, std::nullopt, {}};
            } else if (argument == "--version" || argument == "-v") {
                return {Action::ShowVersion, std::nullopt, {}};
            } else {
                return usageError("unknown option '" + argument + "'");
            }
        } else if (request.folder) {
            return usageError("only one folder can be scanned, '" + argument + "' is one too many");
        } else {
            request.folder = argument;
        }
    }
    return request;
}

QByteArray helpText() {
    return "Usage: orvane [OPTION]... [FOLDER]\n"
           "Show where the space on a disk goes, as a treemap of a folder's contents.\n"
           "\n"
           "With FOLDER, scan it at once; without, start at the list of volumes.\n"
           "\n"
           "  -h, --help     display this help and exit\n"
           "  -v, --version  output version information and exit\n";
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
    const auto answer = std::make_shared<Answer>();
    std::thread([answer, argument] {
        Folder folder = resolveNow(argument);
        const std::lock_guard lock(answer->mutex);
        answer->folder = std::move(folder);
        answer->given.notify_all();
    }).detach();
    std::unique_lock lock(answer->mutex);
    if (!answer->given.wait_for(lock, patience, [&] { return answer->folder.has_value(); }))
        return {std::nullopt, cannotScan(argument, "its file system does not answer")};
    return *answer->folder;
}

} // namespace orvane::CommandLine
