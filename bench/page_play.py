"""What a frame of play costs on the page of the 11-million-line run: the page plays at 1000
blocks a second in headless Chromium, and how many blocks a second it kept up with by the page's
clock, the script's work of each frame (advancing the blocks and drawing them), the time between
frames and, where Chromium reports long animation frames, their whole duration with style,
layout and paint are printed as median, 99th percentile and maximum.

    python3 bench/page_play.py --binary build/release/app/hjsearch [--seconds 5] [--at 1]
        [--size 1280x720] [--inputs 2,53,83,13.1899] [--follow]

`--at` names the block play starts from (the first 50,000 of the long run are all kept; later
ones are thinned). With `--follow` the view follows the current point, and a frame whose view
moves draws the plane's contours and region again.
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "searchview"))
import browser  # noqa: E402

ENV = {"LC_ALL": "C.UTF-8", "PATH": "/usr/bin:/bin"}

PLAY = """(async () => {
    const long = [];
    let observer = null;
    if (PerformanceObserver.supportedEntryTypes.includes('long-animation-frame')) {
      observer = new PerformanceObserver((list) => long.push(...list.getEntries().map((e) => e.duration)));
      observer.observe({type: 'long-animation-frame'});
    }
    const gaps = [];
    let last = null, going = true;
    const frame = (t) => { if (last !== null) gaps.push(t - last); last = t; if (going) requestAnimationFrame(frame); };
    requestAnimationFrame(frame);
    document.getElementById('speed').value = '1000';
    if (%s) document.getElementById('follow').click();
    const from = hjPage.number(), began = performance.now();
    document.getElementById('play').click();
    await new Promise((done) => setTimeout(done, %d));
    document.getElementById('play').click();
    const seconds = (performance.now() - began) / 1000;
    going = false;
    if (observer) observer.disconnect();
    const record = hjPage.played();
    return {from, to: hjPage.number(), work: record.work.slice(), blocks: record.blocks.slice(),
            gaps, long: observer ? long : null, seconds};
})()"""


def figures(name, values):
    if not values:
        print("%-34s none" % name)
        return
    ordered = sorted(values)
    p99 = ordered[min(len(ordered) - 1, int(0.99 * len(ordered)))]
    print("%-34s median %6.2f ms, 99th percentile %6.2f ms, max %6.2f ms (%d frames)"
          % (name, statistics.median(ordered), p99, ordered[-1], len(ordered)))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--seconds", type=float, default=5)
    parser.add_argument("--at", type=int, default=1)
    parser.add_argument("--size", default="1280x720")
    parser.add_argument("--inputs", default="2,53,83,13.1899")
    parser.add_argument("--follow", action="store_true")
    args = parser.parse_args()
    if browser.find_chromium() is None:
        print("chromium is not installed")
        return 1
    width, height = (int(v) for v in args.size.split("x"))
    with tempfile.TemporaryDirectory() as folder:
        page = os.path.join(folder, "long.html")
        data = "".join(x + "\n" for x in args.inputs.split(",")).encode()
        subprocess.run([args.binary, "--html", page], input=data, stdout=subprocess.DEVNULL,
                       env=ENV, check=False)
        with browser.Browser(width, height, timeout=300) as b:
            b.open("file://" + page + "#block=%d" % args.at)
            state = b.evaluate(PLAY % ("true" if args.follow else "false", args.seconds * 1000))
    blocks = state["blocks"]
    print("played blocks %d to %d: %d blocks in %d frames, %.1f a frame, at %s"
          % (state["from"], state["to"], sum(blocks), len(blocks),
             sum(blocks) / max(len(blocks), 1), args.size))
    print("kept up with the clock: %.0f blocks a second of the 1000 asked (%.2f s)"
          % (sum(blocks) / state["seconds"], state["seconds"]))
    figures("the script's work of a frame", state["work"])
    figures("time between frames", state["gaps"])
    if state["long"] is None:
        print("long animation frames: not reported by this Chromium")
    else:
        print("long animation frames (over 50 ms): %d" % len(state["long"]))
        if state["long"]:
            figures("their whole duration", state["long"])
    return 0


if __name__ == "__main__":
    sys.exit(main())
