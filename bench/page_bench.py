"""How big the page and the picture of the 11-million-line run are, what the run with --html costs
in memory, and how long the page takes to open in headless Chromium.

    python3 bench/page_bench.py --binary build/release/app/hjsearch [--repeat 5]

Opening is timed from the navigation to the end of the first frame painted after the load event
(the page's script has decoded its data and drawn the plane and the charts by then); the median
of the repeats is printed with the lowest and highest.
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "searchview"))
import browser  # noqa: E402

INPUTS = b"2\n53\n83\n13.1899\n"
GNU_TIME = "/usr/bin/time"


def run(binary, args, folder):
    """Wall seconds and peak resident KiB of the long run with `args`, its output dropped."""
    command = [binary, *args]
    if os.path.exists(GNU_TIME):
        command = [GNU_TIME, "-f", "%M", "-o", os.path.join(folder, "peak")] + command
    start = time.perf_counter()
    subprocess.run(command, input=INPUTS, stdout=subprocess.DEVNULL, check=True,
                   env={"LC_ALL": "C.UTF-8", "PATH": "/usr/bin:/bin"})
    seconds = time.perf_counter() - start
    peak = None
    if os.path.exists(GNU_TIME):
        with open(os.path.join(folder, "peak")) as f:
            peak = int(f.read().split()[-1])
    return seconds, peak


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--repeat", type=int, default=5)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as folder:
        page, picture = os.path.join(folder, "run.html"), os.path.join(folder, "run.svg")
        seconds, peak = run(args.binary, ["--html", page, "--svg", picture], folder)
        print("run with --html and --svg: %.2f s, peak %s KiB" % (seconds, peak))
        print("page: %d bytes (%.2f MB), picture: %d bytes"
              % (os.path.getsize(page), os.path.getsize(page) / 1e6, os.path.getsize(picture)))
        if browser.find_chromium() is None:
            print("chromium is not installed: opening not timed")
            return 0
        with browser.Browser() as b:
            times = []
            for _ in range(args.repeat):
                b.page("Page.navigate", {"url": "about:blank"})
                b.wait_for_event("Page.loadEventFired")
                b.events = []
                start = time.perf_counter()
                b.page("Page.navigate", {"url": "file://" + page})
                b.wait_for_event("Page.loadEventFired")
                b.evaluate("new Promise((done) => requestAnimationFrame(() => setTimeout(done)))")
                times.append(time.perf_counter() - start)
                if b.script_errors():
                    raise SystemExit("script errors: %r" % b.script_errors())
            step = []
            for _ in range(20):
                start = time.perf_counter()
                b.key("ArrowRight", "ArrowRight", 39)
                b.evaluate("hjPage.number()")
                step.append(time.perf_counter() - start)
        print("opening the page: median %.2f s (%.2f to %.2f) over %d"
              % (statistics.median(times), min(times), max(times), len(times)))
        print("one step by key in the whole-path view: median %.0f ms"
              % (1000 * statistics.median(step)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
