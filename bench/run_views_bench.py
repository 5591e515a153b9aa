"""Times the long run with each file option beside the same build's run without options.

    python3 bench/run_views_bench.py --binary build/bench/app/hjsearch [--before BINARY]
        [--repeat 5] [--cpu LIST] [--transcript null|file] [--only none,--csv] [--paused]
        [--chromium]

The run is the 11-million-line search from (53, 83) with step 13.1899, its transcript to
/dev/null (or, with --transcript file, to a file beside the others). Each file is new, and the
table also replaces the previous run's ("--csv over"). The variants (none, --html, --svg, --csv)
alternate within each round, and with --before so do the two programs, so that a change of the
machine's load falls on all of them alike. --cpu pins every run to the cores listed, as taskset -c
takes them. For each program and variant it prints the medians of the rounds: the wall time and
its ratio to the same program's run without options, the CPU time (user and system, all threads)
and its ratio, the peak resident memory, the size of the file written, and for the table the time
an fsync of it takes just after the run (outside the run's time: what bringing it to the disk
costs).

With --paused it also runs each program with --csv into a pipe whose reader stops for 3 s after
the first MiB, and prints the CPU time the run used beyond the same run with a reader that does
not stop: what the program spends while its transcript's reader does not read. With --chromium it
also times how long headless Chromium takes to open the page and run its scripts (to the end of
the load event, as the page reports it through the title).
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import run_bench  # noqa: E402

LONG_RUN = b"2\n53\n83\n13.1899\n"
# Each file is removed before its run (outside the time), except for "--csv over": replacing the
# previous table makes the kernel free its pages within the run's rename.
VARIANTS = [("none", None), ("--html", "run.html"), ("--svg", "run.svg"), ("--csv", "run.csv"),
            ("--csv over", "run.csv")]
GOALS = {"--html": 1.3, "--svg": 1.3, "--csv": 3.0, "--csv over": 3.0}
PAUSE_SECONDS = 3.0


def fsync_seconds(path):
    """Wall seconds of an fsync of the file."""
    fd = os.open(path, os.O_RDONLY)
    try:
        start = time.perf_counter()
        os.fsync(fd)
        return time.perf_counter() - start
    finally:
        os.close(fd)


def reader_cpu(runner, command, pause):
    """The program's CPU seconds when its transcript goes into a pipe that this process reads,
    stopping for `pause` seconds after the first MiB."""
    child = subprocess.Popen(runner.prefix + command, stdin=subprocess.PIPE,
                             stdout=subprocess.PIPE, env=runner.environment(None))
    child.stdin.write(LONG_RUN)
    child.stdin.close()
    taken = 0
    paused = pause == 0
    while block := child.stdout.read(1 << 16):
        taken += len(block)
        if not paused and taken >= 1 << 20:
            time.sleep(pause)
            paused = True
    _, status, usage = os.wait4(child.pid, 0)
    run_bench.check_exit(command, status)
    return usage.ru_utime + usage.ru_stime


def page_open_seconds(chromium, page):
    """Wall seconds for headless Chromium to load the page and dump its DOM."""
    command = [chromium, "--headless", "--disable-gpu", "--no-sandbox", "--dump-dom",
               "file://" + os.path.abspath(page)]
    start = time.perf_counter()
    subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300,
                   check=True)
    return time.perf_counter() - start


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--before", help="a second program, timed in the same rounds")
    parser.add_argument("--repeat", type=int, default=5)
    parser.add_argument("--cpu", help="pin every run to these cores (taskset -c)")
    parser.add_argument("--transcript", choices=["null", "file"], default="null")
    parser.add_argument("--only", help="the variants to time, comma-separated (none always)")
    parser.add_argument("--paused", action="store_true")
    parser.add_argument("--chromium", action="store_true")
    args = parser.parse_args()
    programs = [("after", os.path.abspath(args.binary))]
    if args.before:
        programs.insert(0, ("before", os.path.abspath(args.before)))
    variants = VARIANTS
    if args.only:
        wanted = set(args.only.split(",")) | {"none"}
        variants = [v for v in VARIANTS if v[0] in wanted]
    runner = run_bench.Runner(args.cpu)
    keys = [(program, name) for program, _ in programs for name, _ in variants]
    walls = {key: [] for key in keys}
    cpus = {key: [] for key in keys}
    syncs = {key: [] for key in keys}
    peaks = {key: 0 for key in keys}
    sizes = {}
    with tempfile.TemporaryDirectory() as folder:
        transcript = os.devnull if args.transcript == "null" else os.path.join(folder, "out.txt")
        for _ in range(args.repeat):
            for program, binary in programs:
                for name, file_name in variants:
                    key = (program, name)
                    target = None if file_name is None else os.path.join(folder, file_name)
                    options = [] if file_name is None else [name.split()[0], target]
                    if target is not None and name != "--csv over" and os.path.exists(target):
                        os.unlink(target)
                    wall, used, peak = runner.measure([binary] + options, LONG_RUN, transcript,
                                                      peak=True)
                    walls[key].append(wall)
                    cpus[key].append(used)
                    peaks[key] = max(peaks[key], peak)
                    if target is not None:
                        sizes[key] = os.path.getsize(target)
                        if name.startswith("--csv"):
                            syncs[key].append(fsync_seconds(target))
        print("long run (53, 83), step 13.1899, %d alternating rounds, transcript to %s%s"
              % (args.repeat, "/dev/null" if args.transcript == "null" else "a file",
                 "" if args.cpu is None else ", pinned to cores " + args.cpu))
        print("%-7s %-11s %8s %6s %8s %6s %5s %10s %11s %8s" % (
            "program", "option", "wall s", "ratio", "cpu s", "ratio", "goal", "peak KiB",
            "file bytes", "fsync s"))
        for program, _ in programs:
            base_wall = statistics.median(walls[(program, "none")])
            base_cpu = statistics.median(cpus[(program, "none")])
            for name, _ in variants:
                key = (program, name)
                wall = statistics.median(walls[key])
                used = statistics.median(cpus[key])
                goal = GOALS.get(name)
                print("%-7s %-11s %8.3f %6.2f %8.3f %6.2f %5s %10d %11s %8s" % (
                    program, name, wall, wall / base_wall, used, used / base_cpu,
                    "" if goal is None else "%.1f" % goal, peaks[key], sizes.get(key, ""),
                    "%.3f" % statistics.median(syncs[key]) if syncs[key] else ""))
        if args.paused:
            target = os.path.join(folder, "paused.csv")
            extra = {program: [] for program, _ in programs}
            for _ in range(args.repeat):
                for program, binary in programs:
                    command = [binary, "--csv", target]
                    paused = reader_cpu(runner, command, PAUSE_SECONDS)
                    steady = reader_cpu(runner, command, 0)
                    extra[program].append(paused - steady)
            for program, _ in programs:
                print("%-7s CPU s beyond a steady reader, transcript's reader paused %.0f s: "
                      "%.3f (median of %d)" % (program, PAUSE_SECONDS,
                                               statistics.median(extra[program]), args.repeat))
        if args.chromium:
            chromium = shutil.which("chromium") or shutil.which("chromium-browser")
            page = os.path.join(folder, "run.html")
            if chromium is None or not os.path.exists(page):
                print("page open: skipped, no chromium or no page")
            else:
                opens = [page_open_seconds(chromium, page) for _ in range(3)]
                print("page open in headless chromium (median of 3): %.2f s"
                      % statistics.median(opens))


if __name__ == "__main__":
    main()
