"""A long run on the page, in headless Chromium at 1280×720, against the program's transcript:
the value chart's log scale of f − f(last block) with zero and the penalty marked and not drawn
as points, the charts zoomed together by the wheel and a drag and shown whole again, the stretch
a thinned run left out marked under the slider and the charts, the slider and the event keys by
block number (a block left out named, the nearest kept one shown), and the blocks by kind.

    python3 longrun_browser_test.py --binary HJSEARCH [--shots DIR]

Exits 77 (skipped) when Chromium is not installed; with --shots it leaves the long run's log
chart in DIR/longrun-log.png.
"""

import os
import re
import sys
import tempfile

import browser
import run_views
from browser import check, failures

# 424,906 blocks, thinned in the middle at every 4th; the search ends on the boundary at (2, 2).
LONG = ["2", "100000", "100000", "0.00001"]
# From outside the region into it: the first base values are the penalty, the last 31 the end's.
INTO = ["2", "-1", "10", "1"]
# Inside the region all along, from (6E18, 0): base values from 1.08E38 down.
INSIDE = ["2", "6E18", "0", "1E17"]
LINE, ZERO, PENALTY, THINNED = (0x17, 0x80, 0x3d), (0x00, 0x00, 0xcc), (0xcc, 0x00, 0x00), (0xa3, 0x52, 0x00)


def charts(b):
    return b.evaluate("hjsearch.longrun.shown()")


def kinds_of(transcript):
    """The blocks' kinds by number, and which begin a sweep (a probe of x1 of two variables: the
    first of each pair of probes)."""
    kind, sweep, probes = {}, set(), 0
    for number in sorted(transcript):
        kind[number] = transcript[number][0]
        probes = probes + 1 if kind[number] == 1 else 0
        if kind[number] == 1 and probes % 2 == 1:
            sweep.add(number)
    return kind, sweep


def canvas_box(b, name):
    """The canvas scrolled into view: its box on the screen and its width in its own pixels."""
    return b.evaluate("""(() => { const c = document.getElementById(%r);
        c.scrollIntoView({block: 'center'});
        const r = c.getBoundingClientRect();
        return {left: r.left + c.clientLeft, top: r.top + c.clientTop, width: c.clientWidth,
                height: c.clientHeight, pixels: c.width, rows: c.height}; })()""" % name)


def columns_of(b, name, rgb, rows):
    """The canvas's pixel columns that hold about this colour within the rows given."""
    return set(b.evaluate("""(() => {
        const c = document.getElementById(%r), g = c.getContext('2d');
        const d = g.getImageData(0, %d, c.width, %d).data, found = new Set();
        const near = (a, b) => Math.abs(a - b) <= 30;
        for (let i = 0; i < d.length; i += 4) {
          if (near(d[i], %d) && near(d[i + 1], %d) && near(d[i + 2], %d)) found.add((i / 4) %% c.width);
        }
        return Array.from(found); })()""" % ((name, rows[0], rows[1] - rows[0]) + rgb)))


# The base value in the block panel's table.
BASE = ("Array.from(document.querySelectorAll('#values tr')).find("
        "(tr) => tr.cells[0].textContent === 'Значение функции в базисной точке').cells[1].textContent")


def chart_x(width, frm, to, number):
    return 6 + (number - frm) / max(to - frm, 1) * (width - 12)


def log_scale(b, folder, binary):
    """On a run from outside the region into it, the log scale draws the differences above zero
    as a line and marks the penalty above and zero below, at their blocks, not as points."""
    page = os.path.join(folder, "into.html")
    lines, code = run_views.run_program(binary, INTO, page, os.path.join(folder, "into.svg"))
    transcript, total, _ = run_views.transcript_blocks(lines, 2)
    check(code == 0, "the run %r ended %d" % (INTO, code))
    b.open("file://" + page + "#block=1")
    heading = "document.getElementById('chartValue').previousElementSibling.previousElementSibling.textContent"
    plain = b.evaluate(heading)
    b.evaluate("document.getElementById('logScale').click(), 0")
    shown = charts(b)
    value = shown["charts"][0]
    check(shown["log"] and "логарифмическая" in b.evaluate(heading) and plain != b.evaluate(heading),
          "the log switch: %r, the heading %r" % (shown["log"], b.evaluate(heading)))
    penalty, zero = value["marked"].get("penalty", []), value["marked"].get("zero", [])
    check(penalty and zero and value["plotted"] + len(penalty) + len(zero) == total,
          "of %d blocks %d drawn, marked %r" % (total, value["plotted"], value["marked"]))
    # The marks against the table: the penalty is the base value of the blocks marked above, the
    # last block's value that of those marked below, and no other block's.
    b.open("file://" + page + "#block=%d" % total)
    end = b.evaluate(BASE)
    for number in range(1, total + 1):
        b.open("file://" + page + "#block=%d" % number)
        base = b.evaluate(BASE)
        where = "block %d (base value %s, the last %s)" % (number, base, end)
        check((float(base) >= 1e38) == (number in penalty), where + ": the penalty's mark")
        check((base == end) == (number in zero), where + ": the mark of zero")
    b.evaluate("document.getElementById('logScale').click(), 0")
    # On the canvas: the line only between the blocks drawn, the marks on their bands.
    box = canvas_box(b, "chartValue")
    width, height = box["pixels"], box["rows"]
    b.evaluate("document.getElementById('first').click(), 0")
    drawn = [n for n in range(1, total + 1) if n not in penalty and n not in zero]
    line = columns_of(b, "chartValue", LINE, (30, height - 50))
    lo, hi = chart_x(width, 1, total, min(drawn)), chart_x(width, 1, total, max(drawn))
    check(line and min(line) >= lo - 2 and max(line) <= hi + 2,
          "the line runs over columns %s … %s, the blocks drawn over %.0f … %.0f"
          % (min(line, default=None), max(line, default=None), lo, hi))
    for name, rgb, rows, numbers in [("penalty", PENALTY, (19, 27), penalty),
                                     ("zero", ZERO, (height - 49, height - 41), zero)]:
        marks = columns_of(b, "chartValue", rgb, rows)
        expected = {round(chart_x(width, 1, total, n)) for n in numbers}
        check(all(any(abs(x - m) <= 1 for m in marks) for x in expected),
              "%s: marks at %r, the blocks at %r" % (name, sorted(marks), sorted(expected)))
    if not check(not b.script_errors(), "script errors %r" % b.script_errors()):
        b.events = []


def no_penalty_inside(b, folder, binary):
    """A run whose base points all lie in the region, with base values above 1E38 (x2 = 0 and x1
    from 6E18): the value chart draws every block to scale, on either scale, and marks no
    penalty."""
    page = os.path.join(folder, "inside.html")
    lines, code = run_views.run_program(binary, INSIDE, page, os.path.join(folder, "inside.svg"))
    _, total, _ = run_views.transcript_blocks(lines, 2)
    check(code == 0, "the run %r ended %d" % (INSIDE, code))
    b.open("file://" + page + "#block=1")
    for log in (False, True):
        if log:
            b.evaluate("document.getElementById('logScale').click(), 0")
        value = charts(b)["charts"][0]
        check(value["marks"].get("penalty") == 0, "log %s: the penalty marked at %r"
              % (log, value["marked"].get("penalty")))
        check(not columns_of(b, "chartValue", PENALTY, (19, 27)), "log %s: a penalty's mark drawn" % log)
        if not log:
            check(value["plotted"] == total, "of %d blocks %d drawn" % (total, value["plotted"]))
    b.evaluate("document.getElementById('logScale').click(), 0")
    check(not b.script_errors(), "script errors %r" % b.script_errors())


def long_run(b, folder, binary, shots):
    page = os.path.join(folder, "long.html")
    lines, code = run_views.run_program(binary, LONG, page, os.path.join(folder, "long.svg"))
    transcript, total, _ = run_views.transcript_blocks(lines, 2)
    check(code == 0 and total > 200000, "the long run ended %d after %d blocks" % (code, total))
    kind, sweeps = kinds_of(transcript)
    url = "file://" + page
    b.open(url + "#block=1")
    run = b.evaluate("hjPage.run()")
    check(run["total"] == total and run["kept"] < total, "the page keeps %r" % run)

    # The blocks by kind, as the transcript counts them.
    counts = b.evaluate("document.getElementById('kindCounts').textContent")
    expected = [sum(1 for k in kind.values() if k == n) for n in range(5)]
    found = [int(n) for n in re.findall(r"— (\d+)", counts)]
    check(found == expected and ("всего %d." % total) in counts,
          "the counts %r, the transcript's %r" % (counts, expected))
    for name in ["начальная точка", "пробные шаги", "поиск по образцу", "возврат к базисной точке",
                 "уменьшение длины шага"]:
        check(name in counts, "the counts do not name %r" % name)

    # The stretch left out: a block kept is shown as itself, one left out names itself and shows
    # the nearest kept; the marks span the stretch.
    shown = charts(b)
    kept = []
    for number in (50000, 50001, 50002, 50003, 50004, 50005, total - 50000, total - 50001,
                   total - 50002):
        b.open(url + "#block=%d" % number)
        state = b.evaluate("[hjPage.number(), document.getElementById('blockTitle').textContent]")
        if state[0] == number:
            kept.append(number)
            check(state[1] == "Блок %d из %d" % (number, total), "block %d: %r" % (number, state[1]))
        else:
            check(state[1] == "Блока %d из %d на странице нет (прогон прорежен); показан ближайший"
                  " сохранённый — блок %d" % (number, total, state[0])
                  and abs(state[0] - number) <= 2, "block %d shows %r" % (number, state))
    first_out = min(n for n in range(50000, 50006) if n not in kept)
    last_out = max(n for n in range(total - 50002, total - 49999) if n not in kept)
    text = b.evaluate("document.getElementById('thinnedMark').textContent")
    check(("из блоков %d … %d" % (first_out, last_out)) in text
          and ("не сохранено %d блоков" % (total - run["kept"])) in text, "the stretch reads %r" % text)
    for chart in shown["charts"]:
        box = canvas_box(b, chart["id"])
        x0, x1 = (chart_x(box["pixels"], 1, total, n) for n in (first_out, last_out))
        check(chart["bar"] and abs(chart["bar"][0] - x0) < 1 and abs(chart["bar"][1] - x1) < 1,
              "%s: the bar %r, the stretch at %.1f … %.1f" % (chart["id"], chart["bar"], x0, x1))
        bar = columns_of(b, chart["id"], THINNED, (box["rows"] - 39, box["rows"] - 35))
        check(bar and min(bar) >= x0 - 1 and max(bar) <= x1 + 1 and len(bar) >= x1 - x0 - 2,
              "%s: the bar's columns %s … %s" % (chart["id"], min(bar, default=0), max(bar, default=0)))
    marks = columns_of(b, "sliderMarks", THINNED, (0, 8))
    slider = b.evaluate("document.getElementById('slider').offsetWidth")
    share = lambda n: 8 + (n - 1) / (total - 1) * (slider - 16)
    check(marks and abs(min(marks) - share(first_out)) <= 2 and abs(max(marks) - share(last_out)) <= 2,
          "under the slider the stretch spans %s … %s, not %.0f … %.0f"
          % (min(marks, default=0), max(marks, default=0), share(first_out), share(last_out)))

    # The slider by block number: at a block left out it stays there and names it.
    number = 100002 if 100002 not in kept else 100003
    state = b.evaluate("""(() => { const s = document.getElementById('slider');
        s.value = '%d'; s.dispatchEvent(new Event('input'));
        return [s.min, s.max, s.value, hjPage.number(), location.hash,
                document.getElementById('blockTitle').textContent]; })()""" % number)
    check(state[:3] == ["1", str(total), str(number)] and state[3] != number
          and abs(state[3] - number) <= 2 and state[4].endswith("block=%d" % number)
          and state[5].startswith("Блока %d из %d на странице нет" % (number, total)),
          "the slider at %d: %r" % (number, state))
    # The event keys from there: the next and the previous sweep kept, by number.
    at_sweep = b.evaluate("hjPage.number()")
    b.key("ы", "KeyS", 83)
    after = b.evaluate("[hjPage.number(), document.getElementById('slider').value]")
    check(after[0] > number and after[0] in sweeps and after[1] == str(after[0])
          and not any(n in sweeps for n in range(number + 1, after[0]) if (n - 50001) % 4 == 0),
          "S from block %d (shown %d) went to %r" % (number, at_sweep, after))
    b.evaluate("""(() => { const s = document.getElementById('slider');
        s.value = '%d'; s.dispatchEvent(new Event('input')); })()""" % number)
    b.key("Ы", "KeyS", 83, shift=True)
    before = b.evaluate("hjPage.number()")
    check(before < number and before in sweeps, "Shift+S from block %d went to %r" % (number, before))

    # The log scale of the long run: the last blocks' zero below, no penalty, the rest a line.
    b.open(url + "#block=1")
    b.evaluate("document.getElementById('logScale').click(), 0")
    value = charts(b)["charts"][0]
    zero = value["marked"].get("zero", [])
    check(zero and min(zero) > total - 50000 and not value["marks"].get("penalty")
          and value["plotted"] + value["marks"]["zero"] == run["kept"],
          "the long run's log chart: %d drawn, marks %r" % (value["plotted"], value["marks"]))
    if shots:
        canvas_box(b, "chartValue")
        b.screenshot(os.path.join(shots, "longrun-log.png"))

    # Zoom: the wheel about a block, the three charts together; a drag shows the blocks between
    # its ends; «Все блоки» shows all again.
    box = canvas_box(b, "chartValue")
    scale = box["pixels"] / box["width"]
    px = box["pixels"] * 0.75
    under = round(1 + (px - 6) / (box["pixels"] - 12) * (total - 1))
    b.mouse("mouseWheel", box["left"] + px / scale, box["top"] + box["height"] / 2, deltaX=0, deltaY=-120)
    zoomed = charts(b)
    views = {(c["id"], zoomed["from"], zoomed["to"]) for c in zoomed["charts"]}
    check(zoomed["to"] - zoomed["from"] < total - 1 and zoomed["from"] < under < zoomed["to"]
          and len(views) == 3 and zoomed["log"],
          "the wheel at block %d shows %r" % (under, {k: zoomed[k] for k in ("from", "to", "log")}))
    check(abs(chart_x(box["pixels"], zoomed["from"], zoomed["to"], under) - px) < 2,
          "block %d moved under the pointer" % under)
    y = box["top"] + box["height"] / 2
    x0, x1 = box["left"] + 100 / scale, box["left"] + 300 / scale
    frm, to = zoomed["from"], zoomed["to"]
    b.mouse("mousePressed", x0, y, button="left", clickCount=1)
    b.mouse("mouseMoved", (x0 + x1) / 2, y, button="left")
    b.mouse("mouseMoved", x1, y, button="left")
    b.mouse("mouseReleased", x1, y, button="left", clickCount=1)
    dragged = charts(b)
    at = lambda x: round(frm + (x - 6) / (box["pixels"] - 12) * (to - frm))
    check(abs(dragged["from"] - at(100)) <= 1 and abs(dragged["to"] - at(300)) <= 1,
          "the drag over pixels 100 … 300 of %d … %d shows %r" % (frm, to,
                                                                 (dragged["from"], dragged["to"])))
    check(b.evaluate("document.getElementById('chartRange').textContent")
          == "показаны блоки %d … %d из %d" % (dragged["from"], dragged["to"], total)
          and not b.evaluate("document.getElementById('chartsWhole').disabled"),
          "the range reads %r" % b.evaluate("document.getElementById('chartRange').textContent"))
    # A click goes to the block under it.
    b.mouse("mousePressed", box["left"] + 200 / scale, y, button="left", clickCount=1)
    b.mouse("mouseReleased", box["left"] + 200 / scale, y, button="left", clickCount=1)
    clicked = round(dragged["from"] + (200 - 6) / (box["pixels"] - 12) * (dragged["to"] - dragged["from"]))
    check(b.evaluate("document.getElementById('slider').value") == str(clicked)
          and abs(b.evaluate("hjPage.number()") - clicked) <= 2, "the click at block %d" % clicked)
    # Zoomed into the head, before the stretch left out, no bar is drawn.
    b.evaluate("document.getElementById('chartsWhole').click(), 0")
    whole = charts(b)
    check((whole["from"], whole["to"]) == (1, total)
          and b.evaluate("document.getElementById('chartsWhole').disabled"), "reset shows %r" % whole)
    box = canvas_box(b, "chartValue")
    scale = box["pixels"] / box["width"]
    b.mouse("mousePressed", box["left"] + 10 / scale, y, button="left", clickCount=1)
    b.mouse("mouseMoved", box["left"] + 40 / scale, y, button="left")
    b.mouse("mouseReleased", box["left"] + 40 / scale, y, button="left", clickCount=1)
    head = charts(b)
    check(head["to"] < first_out and all(c["bar"] is None for c in head["charts"]),
          "zoomed into the head %r: bars %r" % ((head["from"], head["to"]),
                                                 [c["bar"] for c in head["charts"]]))
    if shots:
        # The end of the run, where f − f(last block) falls by eighteen powers of ten.
        b.evaluate("document.getElementById('chartsWhole').click(), 0")
        for x0 in (360, 380, 300):
            b.mouse("mousePressed", box["left"] + x0 / scale, y, button="left", clickCount=1)
            b.mouse("mouseMoved", box["left"] + 394 / scale, y, button="left")
            b.mouse("mouseReleased", box["left"] + 394 / scale, y, button="left", clickCount=1)
        b.evaluate("document.getElementById('last').click(), 0")
        canvas_box(b, "chartValue")
        b.screenshot(os.path.join(shots, "longrun-log-end.png"))
    check(not b.script_errors(), "script errors on the long page %r" % b.script_errors())


def main():
    args = browser.arguments()
    if args is None:
        return browser.SKIP
    with tempfile.TemporaryDirectory() as folder, browser.Browser(1280, 720) as b:
        log_scale(b, folder, args.binary)
        no_penalty_inside(b, folder, args.binary)
        long_run(b, folder, args.binary, args.shots)
    print("%d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
