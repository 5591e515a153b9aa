"""Times the long run with each file option beside the same build's run without options.

    python3 bench/run_views_bench.py --binary build/bench/app/hjsearch [--repeat 5] [--chromium]

The run is the 11-million-line search from (53, 83) with step 13.1899, its transcript to
/dev/null. Each file is new, and the table also replaces the previous run's ("--csv over"). The variants (none, --html, --svg, --csv) alternate within each round, so a change of
the machine's load falls on all of them alike. For each variant it prints the median wall time of
the rounds and its ratio to the median without options, the peak resident memory and the size of
the file written. With --chromium it also times how long headless Chromium takes to open the page
and run its scripts (to the end of the load event, as the page reports it through the title).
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
GOALS = {"--html": 1.3, "--svg": 1.3, "--csv": 2.0, "--csv over": 2.0}


def one_run(binary, options):
    """Wall seconds and peak resident KiB of one run, its transcript to /dev/null."""
    return run_bench.Runner(None).time([binary] + options, LONG_RUN, os.devnull, peak=True)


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
    parser.add_argument("--repeat", type=int, default=5)
    parser.add_argument("--chromium", action="store_true")
    args = parser.parse_args()
    binary = os.path.abspath(args.binary)
    times = {name: [] for name, _ in VARIANTS}
    peaks = {name: 0 for name, _ in VARIANTS}
    sizes = {}
    with tempfile.TemporaryDirectory() as folder:
        for _ in range(args.repeat):
            for name, file_name in VARIANTS:
                target = None if file_name is None else os.path.join(folder, file_name)
                options = [] if file_name is None else [name.split()[0], target]
                if target is not None and name != "--csv over" and os.path.exists(target):
                    os.unlink(target)
                seconds, peak = one_run(binary, options)
                times[name].append(seconds)
                peaks[name] = max(peaks[name], peak)
                if file_name is not None:
                    sizes[name] = os.path.getsize(os.path.join(folder, file_name))
        base = statistics.median(times["none"])
        print("long run (53, 83), step 13.1899, %d alternating rounds, transcript to /dev/null"
              % args.repeat)
        print("%-11s %10s %7s %6s %12s %12s" % ("option", "median s", "ratio", "goal", "peak KiB",
                                               "file bytes"))
        for name, _ in VARIANTS:
            median = statistics.median(times[name])
            goal = GOALS.get(name)
            print("%-11s %10.3f %7.2f %6s %12d %12s" % (
                name, median, median / base, "" if goal is None else "%.1f" % goal, peaks[name],
                sizes.get(name, "")))
        if args.chromium:
            chromium = shutil.which("chromium") or shutil.which("chromium-browser")
            if chromium is None:
                print("page open: skipped, no chromium")
            else:
                opens = [page_open_seconds(chromium, os.path.join(folder, "run.html"))
                         for _ in range(3)]
                print("page open in headless chromium (median of 3): %.2f s"
                      % statistics.median(opens))


if __name__ == "__main__":
    main()
