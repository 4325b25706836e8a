#!/usr/bin/python3
"""The figures of export files, measured interleaved in rounds and quoted as medians:
- opening an export with Orvane (scan-bench --open) against ncdu -f reaching its browser on the same
  file (ncdu-scan.py --open), for exports of each folder made by `ncdu -0 -x -e -o` and `gdu -n -o`,
  plain and gzip; the total each opening finds against Orvane's own scan (scan-bench), and the peak
  memory per entry against that scan's;
- `orvane --export` of each folder against scan-bench on it and against `ncdu -0 -x -o`, all as wall
  time of the whole process.
With --baseline, the export of another build (say, of main) is timed next to it in every round.
The exports are made once, in WORKDIR. Prints one table.
Usage: export-bench.py [--rounds N] [--baseline BUILD_DIR] BUILD_DIR WORKDIR FOLDER..."""
import json
import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def timed(command, **options):
    start = time.monotonic()
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=True, **options)
    return time.monotonic() - start, result.stdout


def last_json(output):
    return json.loads(output.decode().strip().splitlines()[-1])


def make_exports(folder, workdir):
    name = os.path.basename(folder.rstrip("/")) or "root"
    files = []
    for tool, command in (("ncdu", ["ncdu", "-0", "-x", "-e", "-o"]), ("gdu", ["gdu", "-n", "-o"])):
        plain = os.path.join(workdir, f"{name}.{tool}.json")
        if not os.path.exists(plain):
            subprocess.run(command + [plain, folder], stdout=subprocess.DEVNULL, check=True)
        if not os.path.exists(plain + ".gz"):
            subprocess.run(["gzip", "-k", "-1", plain], check=True)
        files += [plain, plain + ".gz"]
    return files


def main():
    arguments = sys.argv[1:]
    rounds = 5
    if arguments[:1] == ["--rounds"]:
        rounds = int(arguments[1])
        arguments = arguments[2:]
    baseline = None
    if arguments[:1] == ["--baseline"]:
        baseline = os.path.join(arguments[1], "src", "orvane")
        arguments = arguments[2:]
    if len(arguments) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    build, workdir, folders = arguments[0], arguments[1], arguments[2:]
    scan_bench = os.path.join(build, "bench", "scan-bench")
    orvane = os.path.join(build, "src", "orvane")
    exports = {folder: make_exports(folder, workdir) for folder in folders}
    samples = {}

    def add(key, value):
        samples.setdefault(key, []).append(value)

    for _ in range(rounds):
        for folder in folders:
            wall, output = timed([scan_bench, folder])
            scan = last_json(output)
            add((folder, "scan wall"), wall)
            add((folder, "scan seconds"), scan["seconds"])
            add((folder, "scan rss/item"), scan["peakRssBytes"] / scan["items"])
            add((folder, "scan total"), scan["totalBytes"])
            for path in exports[folder]:
                _, output = timed([scan_bench, "--open", path])
                opened = last_json(output)
                add((path, "open seconds"), opened["seconds"])
                add((path, "open rss/item"), opened["peakRssBytes"] / opened["items"])
                add((path, "open total"), opened["totalBytes"])
                _, output = timed([sys.executable, os.path.join(HERE, "ncdu-scan.py"), "--open", path])
                add((path, "ncdu -f seconds"), last_json(output)["seconds"])
            out = os.path.join(workdir, "orvane-export.json")
            wall, _ = timed([orvane, "--export", out, folder])
            add((folder, "export wall"), wall)
            if baseline:
                wall, _ = timed([baseline, "--export", out, folder])
                add((folder, "baseline export wall"), wall)
            wall, _ = timed(["ncdu", "-0", "-x", "-o", os.path.join(workdir, "ncdu-export.json"), folder])
            add((folder, "ncdu -o wall"), wall)

    def median(key):
        return statistics.median(samples[key])

    print(f"medians of {rounds} interleaved rounds")
    print("| export file | open (s) | ncdu -f (s) | open / ncdu -f | total = scan's | peak RSS per entry / scan's |")
    print("|---|---|---|---|---|---|")
    for folder in folders:
        for path in exports[folder]:
            equal = median((path, "open total")) == median((folder, "scan total"))
            print(f"| {os.path.basename(path)} | {median((path, 'open seconds')):.3f} | "
                  f"{median((path, 'ncdu -f seconds')):.3f} | "
                  f"{median((path, 'open seconds')) / median((path, 'ncdu -f seconds')):.2f} | "
                  f"{'yes' if equal else 'NO'} | "
                  f"{median((path, 'open rss/item')) / median((folder, 'scan rss/item')):.2f} |")
    print()
    print("| folder | orvane --export (s) | scan-bench (s, its own figure) | export / scan-bench | ncdu -0 -x -o (s) | export / ncdu -o |")
    print("|---|---|---|---|---|---|")
    for folder in folders:
        export = median((folder, "export wall"))
        scan = median((folder, "scan wall"))
        ncdu = median((folder, "ncdu -o wall"))
        print(f"| {folder} | {export:.3f} | {scan:.3f} ({median((folder, 'scan seconds')):.3f}) | "
              f"{export / scan:.2f} | {ncdu:.3f} | {export / ncdu:.2f} |")
    if baseline:
        print()
        print("| folder | baseline export (s) | baseline export / scan-bench | export / baseline export |")
        print("|---|---|---|---|")
        for folder in folders:
            before = median((folder, "baseline export wall"))
            print(f"| {folder} | {before:.3f} | {before / median((folder, 'scan wall')):.2f} | "
                  f"{median((folder, 'export wall')) / before:.2f} |")
    return 0


if __name__ == "__main__":
    sys.exit(main())
