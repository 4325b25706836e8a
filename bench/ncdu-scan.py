#!/usr/bin/python3
"""Times ncdu scanning a folder and keeping its tree, the way it is used: it scans without a scan UI
(-0) on one file system (-x) inside a pseudo-terminal, and the scan counts as over when its browser
shows the status line. Then it is told to quit. Prints one JSON object: the wall time from the start
of the process to the browser, and ncdu's own peak RSS, as GNU time run inside the terminal reports
it (the child that pty.fork makes holds this interpreter's pages until it execs, so the children's
resource usage would count those too). With --open, PATH is an export file that
ncdu reads (-f) instead of scanning, in the same way; one that ends in .gz or .zst reaches it through
zcat or zstdcat, as ncdu 1.x reads no compressed files itself.
Usage: ncdu-scan.py [--open] PATH"""
import fcntl
import json
import os
import pty
import select
import struct
import sys
import tempfile
import termios
import time


def scheduling_group_nice():
    try:
        with open("/proc/self/autogroup") as group:
            return group.read().split()[-1]
    except (OSError, IndexError):
        return None


def main():
    arguments = sys.argv[1:]
    source = ["-f"] if arguments[:1] == ["--open"] else []
    arguments = arguments[len(source):]
    if len(arguments) != 1:
        print("usage: ncdu-scan.py [--open] PATH", file=sys.stderr)
        return 2
    peak_file = tempfile.NamedTemporaryFile(prefix="ncdu-peak-")
    group_nice = scheduling_group_nice()
    start = time.monotonic()
    pid, terminal = pty.fork()
    if pid == 0:
        # The terminal makes ncdu a session of its own, and so a scheduling group of its own: it gets
        # the weight of the caller's, as the other programs compared with it have.
        if group_nice is not None:
            try:
                with open("/proc/self/autogroup", "w") as group:
                    group.write(group_nice)
            except OSError:
                pass
        os.environ["TERM"] = "xterm"
        command = ["/usr/bin/time", "-f", "%M", "-o", peak_file.name,
                   "ncdu", "-x", "-0", "--color", "off"] + source
        decompressor = {".gz": "zcat", ".zst": "zstdcat"}.get(os.path.splitext(arguments[0])[1])
        if source and decompressor:
            # ncdu reads the pipe and draws on the terminal.
            pipe_out, pipe_in = os.pipe()
            if os.fork() == 0:
                os.dup2(pipe_in, 1)
                os.execvp(decompressor, [decompressor, arguments[0]])
            os.dup2(pipe_out, 0)
            os.close(pipe_in)
            os.execv(command[0], command + ["-"])
        os.execv(command[0], command + [arguments[0]])
    fcntl.ioctl(terminal, termios.TIOCSWINSZ, struct.pack("HHHH", 40, 120, 0, 0))
    seen = b""
    while b"Total disk usage" not in seen:
        ready, _, _ = select.select([terminal], [], [], 600)
        if not ready:
            print("ncdu did not finish its scan", file=sys.stderr)
            return 1
        try:
            seen = seen[-4096:] + os.read(terminal, 65536)
        except OSError:
            print("ncdu ended before its browser showed", file=sys.stderr)
            return 1
    seconds = time.monotonic() - start
    os.write(terminal, b"q")
    os.waitpid(pid, 0)
    peak = int(open(peak_file.name).read().split()[-1]) * 1024
    print(json.dumps({"seconds": round(seconds, 6), "peakRssBytes": peak}))
    return 0


if __name__ == "__main__":
    sys.exit(main())
