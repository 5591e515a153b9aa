"""What the page costs on the 11-million-line run: its size, the run with --html beside the run
without options (time and peak memory), the engine's time for the same search under node beside
the program's, and how long the page takes to show its first view in headless Chromium.

    python3 bench/page_bench.py --binary build/release/app/hjsearch \\
        --engine build/release/engine/hjengine.js [--blank build/release/hjsearch.html] [--repeat 5]

Each figure is the median of the repeats, printed with the lowest and highest. Opening is timed
from the navigation until the page's engine has run the search and the page has drawn its first
view (hjPage.whenReady, then a frame).
"""

import argparse
import json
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
ENV = {"LC_ALL": "C.UTF-8", "PATH": "/usr/bin:/bin"}

# The engine's search under node, timed in the process: with the record alone (as the page runs
# it), and with the trace's text kept too (as the program makes it).
ENGINE_TIMER = r"""
const m = await require(process.argv[1])();
const lines = Buffer.from(process.argv[2]);
const at = m._malloc(lines.length + 1);
m.HEAPU8.set(lines, at);
const out = {};
for (const keep of [0, 1]) {
  const start = process.hrtime.bigint();
  m._hj_run(at, lines.length, keep);
  out[keep ? 'trace' : 'record'] = Number(process.hrtime.bigint() - start) / 1e9;
}
console.log(JSON.stringify(out));
"""


def run(binary, args, folder):
    """Wall seconds and peak resident KiB of the long run with `args`, its output dropped."""
    command = [binary, *args]
    if os.path.exists(GNU_TIME):
        command = [GNU_TIME, "-f", "%M", "-o", os.path.join(folder, "peak")] + command
    start = time.perf_counter()
    subprocess.run(command, input=INPUTS, stdout=subprocess.DEVNULL, check=True, env=ENV)
    seconds = time.perf_counter() - start
    peak = None
    if os.path.exists(GNU_TIME):
        with open(os.path.join(folder, "peak")) as f:
            peak = int(f.read().split()[-1])
    return seconds, peak


def summary(values, unit="s", scale=1.0):
    return "median %.3f %s (%.3f to %.3f)" % (statistics.median(values) * scale, unit,
                                              min(values) * scale, max(values) * scale)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--engine", required=True)
    parser.add_argument("--node", default="node")
    parser.add_argument("--blank", default="build/release/hjsearch.html",
                        help="the page without a run of its own")
    parser.add_argument("--repeat", type=int, default=5)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as folder:
        page, picture = os.path.join(folder, "run.html"), os.path.join(folder, "run.svg")
        plain, html, peaks = [], [], []
        for _ in range(args.repeat):
            plain.append(run(args.binary, [], folder)[0])
            seconds, peak = run(args.binary, ["--html", page], folder)
            html.append(seconds)
            peaks.append(peak)
        print("run without options: %s" % summary(plain))
        print("run with --html:     %s, %.3f times the run without options"
              % (summary(html), statistics.median(html) / statistics.median(plain)))
        print("peak memory with --html alone: %s KiB (%s)" % (max(peaks), peaks))
        seconds, peak = run(args.binary, ["--html", page, "--svg", picture], folder)
        print("run with --html and --svg: %.2f s, peak %s KiB" % (seconds, peak))
        print("page: %d bytes, picture: %d bytes" % (os.path.getsize(page),
                                                   os.path.getsize(picture)))

        record, trace = [], []
        for _ in range(args.repeat):
            out = subprocess.run([args.node, "--input-type=commonjs", "-e",
                                  "(async () => {%s})()" % ENGINE_TIMER,
                                  os.path.abspath(args.engine), INPUTS.decode()],
                                 stdout=subprocess.PIPE, check=True, text=True).stdout
            times = json.loads(out)
            record.append(times["record"])
            trace.append(times["trace"])
        print("engine under node, search and record: %s, %.2f times the run without options"
              % (summary(record), statistics.median(record) / statistics.median(plain)))
        print("engine under node, with the trace's text too: %s, %.2f times"
              % (summary(trace), statistics.median(trace) / statistics.median(plain)))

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
                b.evaluate("hjPage.whenReady().then(() => new Promise((done) =>"
                           " requestAnimationFrame(() => setTimeout(done))))")
                times.append(time.perf_counter() - start)
                if b.script_errors():
                    raise SystemExit("script errors: %r" % b.script_errors())
            step = []
            for _ in range(20):
                start = time.perf_counter()
                b.key("ArrowRight", "ArrowRight", 39)
                b.evaluate("hjPage.number()")
                step.append(time.perf_counter() - start)
            # The long run in the laboratory of the page without a run: the longest the page is
            # held at a time while the worker searches and the page shows the run (Chromium
            # reports the tasks over 50 ms).
            held = []
            for _ in range(args.repeat):
                b.open("file://" + os.path.abspath(args.blank))
                held.append(b.evaluate("""(() => { window.hjLongest = 0;
                    new PerformanceObserver((list) => { for (const e of list.getEntries())
                      window.hjLongest = Math.max(window.hjLongest, e.duration); })
                      .observe({ type: 'longtask' });
                    document.getElementById('count').value = '2';
                    document.getElementById('start').value = '53,83';
                    document.getElementById('step').value = '13.1899';
                    document.getElementById('runButton').click();
                    return hjPage.whenShown().then(() => new Promise((done) =>
                      setTimeout(() => done(window.hjLongest), 100))); })()"""))
        print("opening the page to its first view: %s" % summary(times))
        print("one step by key in the whole-path view: %s" % summary(step, "ms", 1000))
        print("the long run in the laboratory: the page held at most %.0f ms at a time (%s;"
              " 0: no task over 50 ms)" % (max(held), held))
    return 0


if __name__ == "__main__":
    sys.exit(main())
