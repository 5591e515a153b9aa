"""A run that the engine's memory cannot hold, on the page in headless Chromium: the page says so
in one line, and runs the next run from its form as the program does.

    python3 memory_browser_test.py --binary HJSEARCH --page HJSEARCH_HTML [--shots DIR]

The page's own runs keep no trace, and what they keep of their blocks is thinned, so no run of
the page's own fills the module's memory; here the page's module is made to keep each run's
whole trace (and the search runs on the page, not in a worker), and the page runs the
ten-variable run of 11,037,060 blocks that its address names.
Exits 77 (skipped) when Chromium is not installed; with --shots it leaves a screenshot in DIR.
"""

import os
import re
import sys

import browser
import lab_browser_test as lab

from browser import check, failures

# Before the page's scripts: no worker, and the engine's runs keep their whole trace.
KEEP_TRACE = """
window.Worker = undefined;
let made;
Object.defineProperty(window, 'createHjEngine', { configurable: true, get: () => made,
  set: (factory) => {
    made = (options) => factory(options).then((m) => {
      const run = m._hj_run_until;
      m._hj_run_until = (lines, length, keepTrace, lastBlock) => run(lines, length, 1, lastBlock);
      return m;
    });
  } });
"""
LONG = "#n=10&x=1E5,1E5,0,0,0,0,0,0,0,0&step=0.01"
MESSAGE = re.compile(r"^не хватило памяти: блоков пройдено \d+, занято \d+ МБ, не нашлось ещё \d+ МБ$")


def main():
    args = lab.page_arguments()
    if args is None:
        return browser.SKIP
    url = "file://" + os.path.abspath(args.page)
    with browser.Browser() as b:
        b.page("Page.addScriptToEvaluateOnNewDocument", {"source": KEEP_TRACE})
        b.open(url + LONG)
        b.evaluate("hjPage.whenShown()")
        shown = b.evaluate("""(() => { const t = (id) => document.getElementById(id).textContent;
            return { error: t('error'), explanation: t('explanation'), ending: t('ending'),
                     report: t('report'), kept: hjPage.run().kept }; })()""")
        print("the page says:", shown["error"])
        check(MESSAGE.match(shown["error"]) is not None, "the page's line is %r" % shown["error"])
        check(shown["explanation"] == "" and shown["ending"] == "" and shown["report"] == ""
              and shown["kept"] == 0, "the page shows more of the run: %r" % shown)
        check(not b.script_errors(), "script errors %r" % b.script_errors())
        if args.shots:
            b.screenshot(os.path.join(args.shots, "out-of-memory.png"))
        # The same module runs the next run.
        lab.run_form(b, "2", "5,5", "2")
        lab.compare(b, ["2", "5", "5", "2"], lab.native(args.binary, ["2", "5", "5", "2"]),
                    "the run after")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
