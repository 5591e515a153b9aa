"""How long the page without a run takes, opened at an address that names a run and its last
block, to show that block's title: the long run of 424,906 blocks beside the short one of the
class's example, (5, 5) with step 2, in headless Chromium.

    python3 bench/page_open.py [--blank build/release/hjsearch.html] [--repeat 5]

Each figure is the median of the repeats, printed with the lowest and highest, timed from the
navigation until the block panel's title says the block asked for.
"""

import argparse
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "searchview"))
import browser  # noqa: E402

RUNS = [("#n=2&x=5,5&step=2&block=37", "Блок 37 из 37"),
        ("#n=2&x=1E5,1E5&step=1E-5&block=424906", "Блок 424906 из 424906")]

# Polls the title until it says `wanted`; the seconds from the navigation's start.
WAIT = """new Promise((done) => {
  const check = () => {
    const title = document.getElementById('blockTitle');
    if (title && title.textContent === %r) done(performance.now() / 1000);
    else setTimeout(check, 2);
  };
  check();
})"""


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--blank", default="build/release/hjsearch.html",
                        help="the page without a run of its own")
    parser.add_argument("--repeat", type=int, default=5)
    args = parser.parse_args()
    if browser.find_chromium() is None:
        print("chromium is not installed: nothing timed")
        return 0
    url = "file://" + os.path.abspath(args.blank)
    medians = []
    with browser.Browser(width=1280, height=720, timeout=300) as b:
        for address, title in RUNS:
            times = []
            for _ in range(args.repeat):
                b.page("Page.navigate", {"url": "about:blank"})
                b.wait_for_event("Page.loadEventFired")
                b.events = []
                b.page("Page.navigate", {"url": url + address})
                b.wait_for_event("Page.loadEventFired")
                times.append(b.evaluate(WAIT % title))
                if b.script_errors():
                    raise SystemExit("script errors: %r" % b.script_errors())
            medians.append(statistics.median(times))
            print("%s shows «%s»: median %.3f s (%.3f to %.3f)"
                  % (address, title, medians[-1], min(times), max(times)))
    print("the long run's last block takes %.2f times the short run's" % (medians[1] / medians[0]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
