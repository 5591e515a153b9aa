"""What the flush to the disk costs a file option: the fsync of the complete table before it takes
its name, on the long run.

    python3 bench/fsync_cost.py --binary build/bench/app/hjsearch [--repeat 5] [--folder DIR]

The run is the 11-million-line search from (53, 83) with step 13.1899, its transcript to
/dev/null and its table (--csv, 380 MB) new in DIR (a temporary folder by default: say where the
disk is). Each round times the run whole, then runs it again under strace, which times the
fsync call itself (only that call is traced, through seccomp, so the rest runs at full speed).
Another run in each round has fsync made a no-op (a preloaded stub, built here with cc), so
that the difference of the medians is what the flush costs the run's wall time, the background
writeback the kernel does during the run included. Prints the medians: the run's wall time with
and without the flush, the fsync call's own time and their share of the run, and the same for
the page (--html), whose file is far smaller. Without strace, the fsync is timed on a copy of
the file written by this script instead; without cc, no run goes without it.
"""

import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

LONG_RUN = b"2\n53\n83\n13.1899\n"
VARIANTS = [("--csv", "run.csv"), ("--html", "run.html")]


def timed_run(binary, option, path, preload=None):
    if os.path.exists(path):
        os.unlink(path)
    env = dict(os.environ)
    if preload:
        env["LD_PRELOAD"] = preload
    start = time.monotonic()
    subprocess.run([binary, option, path], input=LONG_RUN, stdout=subprocess.DEVNULL, env=env,
                   check=True)
    return time.monotonic() - start


def no_fsync_stub(folder):
    """A shared object whose fsync does nothing, or None when it cannot be built."""
    cc = shutil.which("cc")
    if cc is None:
        return None
    source = os.path.join(folder, "no_fsync.c")
    stub = os.path.join(folder, "no_fsync.so")
    with open(source, "w") as f:
        f.write("int fsync(int fd) { (void)fd; return 0; }\n")
    built = subprocess.run([cc, "-shared", "-fPIC", "-O2", "-o", stub, source], check=False)
    return stub if built.returncode == 0 else None


def traced_fsync(strace, binary, option, path):
    """Seconds the run spent in fsync, as strace -T tells it."""
    if os.path.exists(path):
        os.unlink(path)
    trace = path + ".trace"
    subprocess.run([strace, "-f", "--seccomp-bpf", "-T", "-e", "trace=fsync", "-o", trace, binary,
                    option, path], input=LONG_RUN, stdout=subprocess.DEVNULL, check=True)
    with open(trace) as f:
        seconds = [float(m.group(1)) for m in re.finditer(r"fsync\(.*= 0 <([0-9.]+)>", f.read())]
    os.unlink(trace)
    return sum(seconds)


def copied_fsync(path):
    """Seconds an fsync takes on a fresh copy of the file, written just before."""
    copy = path + ".copy"
    with open(path, "rb") as source, open(copy, "wb") as target:
        shutil.copyfileobj(source, target, 1 << 20)
        target.flush()
        start = time.monotonic()
        os.fsync(target.fileno())
        seconds = time.monotonic() - start
    os.unlink(copy)
    return seconds


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--repeat", type=int, default=5)
    parser.add_argument("--folder")
    args = parser.parse_args()
    strace = shutil.which("strace")
    folder = args.folder or tempfile.mkdtemp(prefix="hj-fsync-")
    try:
        print("folder %s (%s), fsync timed %s" % (
            folder, subprocess.run(["stat", "-f", "-c", "%T", folder], capture_output=True,
                                   text=True).stdout.strip(),
            "by strace in the run" if strace else "on a copy"))
        stub = no_fsync_stub(tempfile.mkdtemp(prefix="stub-", dir=folder))
        for option, name in VARIANTS:
            path = os.path.join(folder, name)
            walls, bare, syncs = [], [], []
            for round_number in range(args.repeat):
                # Which of the two goes first alternates, so that neither always follows the
                # traced run.
                for with_fsync in (True, False) if round_number % 2 == 0 else (False, True):
                    if with_fsync:
                        walls.append(timed_run(args.binary, option, path))
                    elif stub:
                        bare.append(timed_run(args.binary, option, path, stub))
                syncs.append(traced_fsync(strace, args.binary, option, path) if strace
                             else copied_fsync(path))
            size = os.path.getsize(path)
            wall, sync = statistics.median(walls), statistics.median(syncs)
            line = "%-7s %6.1f MB  run %6.3f s  fsync call %6.3f s (%4.1f %%)" % (
                option, size / 1e6, wall, sync, 100 * sync / wall)
            if bare:
                without = statistics.median(bare)
                line += "  without fsync %6.3f s: it costs %+6.3f s (%+4.1f %%)" % (
                    without, wall - without, 100 * (wall - without) / without)
            print(line)
            os.unlink(path)
    finally:
        if not args.folder:
            shutil.rmtree(folder, ignore_errors=True)
        else:
            for entry in os.listdir(folder):
                if entry.startswith("stub-"):
                    shutil.rmtree(os.path.join(folder, entry), ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
