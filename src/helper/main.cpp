// Orvane's scan helper: walks one folder with root's rights, started by the window through pkexec, and
// writes what it finds to its standard output as the scan stream. It takes nothing from its caller but
// its one argument, writes nothing but that stream, and stops as soon as nobody reads it.
#include "scan/ParallelFileScanner.h"
#include "scan/StreamContinuation.h"

#include <QLocale>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace orvane;

namespace {

constexpr int PipeBytes = 1 << 20;

int refuse(const char* reason, const char* folder) {
    std::fprintf(stderr, "orvane-scan-helper: %s%s%s\n", reason, folder ? ": " : "", folder ? folder : "");
    return 2;
}

} // namespace

int main(int argc, char* argv[]) {
    // Whatever the caller's environment says (locale, Qt's own variables) changes nothing here.
    clearenv();
    // A closed output is noticed by the write that fails and by the scan's watch, not by a signal.
    std::signal(SIGPIPE, SIG_IGN);
    if (argc != 2)
        return refuse("expected one argument, the absolute path of a folder to scan", nullptr);
    const char* folder = argv[1];
    if (folder[0] != '/')
        return refuse("not an absolute path", folder);
    struct stat status {};
    if (lstat(folder, &status) != 0)
        return refuse(std::strerror(errno), folder);
    if (!S_ISDIR(status.st_mode))
        return refuse("not a folder", folder);
    if (chdir("/") != 0)
        return refuse(std::strerror(errno), "/");

    // Room for a megabyte of the stream (as far as the system allows): the tree is sent without
    // waiting for the window at every 64 KiB. Nothing changes where the output is no pipe.
    fcntl(STDOUT_FILENO, F_SETPIPE_SZ, PipeBytes);
    StreamContinuation stream(STDOUT_FILENO);
    if (!stream.writeHeader())
        return 3;
    // The window names the folded files in its own locale.
    ParallelFileScanner().scan(QByteArray(folder), QLocale::c(), stream);
    // The window waits for this process to end before it builds the tree: the tree sent goes with the
    // process instead of being freed node by node.
    std::_Exit(stream.isClosed() ? 3 : 0);
}
