"""A page whose own run cannot be read, in headless Chromium: it says in one line that its file
is damaged, shows the example run, and its laboratory runs the search as the program does.

    python3 damaged_browser_test.py --binary HJSEARCH --page HJSEARCH_HTML [--shots DIR]

The pages are the page without a run of its own (HJSEARCH_HTML) with its data replaced.
Exits 77 (skipped) when Chromium is not installed; with --shots it leaves a screenshot in DIR.
"""

import json
import os
import sys
import tempfile

import browser
import lab_browser_test as lab

from browser import check, failures

NOTICE = "Файл страницы повреждён: его прогон не читается; показан пример, лаборатория работает."
GOOD = {"version": "1.0", "inputs": ["1", "7", "1"], "stored": {"n": 1, "x": [7], "step": 1},
        "ending": {"kind": "finished", "error": 0, "blocks": 4}}


def with_field(name, value):
    return json.dumps(dict(GOOD, **{name: value}))


DAMAGED = [
    "{", '{"version":"1.0"', "{'version':'1.0'}", "", "null", "[]", '"text"', "7",
    with_field("inputs", "1 7 1"), with_field("inputs", {"0": "1"}), with_field("inputs", 3),
    with_field("inputs", [1, 7, 1]), with_field("stored", None), with_field("ending", "finished"),
]


def page_with_data(blank, data, folder, k):
    """The page without a run of its own with `data` in place of its data."""
    text = open(blank, encoding="utf-8").read()
    own = '<script type="application/json" id="hj-data">'
    at = text.index(own) + len(own)
    end = text.index("</script>", at)
    path = os.path.join(folder, "damaged%d.html" % k)
    with open(path, "w", encoding="utf-8") as out:
        out.write(text[:at] + data + text[end:])
    return path


def main():
    args = lab.page_arguments()
    if args is None:
        return browser.SKIP
    example = lab.native(args.binary, ["2", "5", "5", "2"])
    typed = ["1", "7", "1"]
    expected = lab.native(args.binary, typed)
    with browser.Browser() as b, tempfile.TemporaryDirectory() as folder:
        # The data the program writes, in the same place: read, and no notice.
        b.open("file://" + page_with_data(args.page, json.dumps(GOOD), folder, 0))
        check(b.evaluate("document.getElementById('notice').hidden"),
              "a sound page shows the notice %r" % b.evaluate(
                  "document.getElementById('notice').textContent"))
        lab.compare(b, typed, expected, "the sound page's own run")
        for k, data in enumerate(DAMAGED, 1):
            b.open("file://" + page_with_data(args.page, data, folder, k))
            notice = b.evaluate("""(() => { const n = document.getElementById('notice');
                return n.hidden ? null : n.textContent; })()""")
            check(notice == NOTICE, "data %r: the notice is %r" % (data, notice))
            lab.compare(b, ["2", "5", "5", "2"], example, "data %r, the example" % data)
            lab.run_form(b, "1", "7", "1")
            lab.compare(b, typed, expected, "data %r, the form" % data)
            if args.shots and k == 1:
                b.screenshot(os.path.join(args.shots, "damaged-page.png"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
