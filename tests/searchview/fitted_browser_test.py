"""The map fitted to the count of variables, in headless Chromium: one variable draws the graph of
f along x1 with the part outside the region hatched and the path on the curve; three or more
draw the plane with a note that x3 … xn do not enter f and a strip of every coordinate's probes;
two draw the plane alone.

    python3 fitted_browser_test.py --binary HJSEARCH [--shots DIR]

The curve and the marks are checked against f = 3·x1² mapped onto the rows by the range the
page reports, and the strip against the block panel's own trials. Exits 77 (skipped) when
Chromium is not installed; with --shots it leaves screenshots of the one- and ten-variable pages
in DIR.
"""

import os
import re
import sys
import tempfile

import browser
import run_views
from browser import check, failures

ONE = ["1", "7", "1"]
TEN = ["10", "5", "5"] + ["1"] * 8 + ["1"]

HATCH = (0x9a, 0x2a, 0x2a)
GROUND = (0xf4, 0xe1, 0xe1)
CURVE = (0x1a, 0x1a, 0x1a)
START = (0x00, 0x7a, 0x00)
FOUND = (0x00, 0x50, 0xff)


def state(b):
    return b.evaluate("({drawn: hjPage.drawn(), view: hjPage.view(), number: hjPage.number(),"
                      " kept: hjPage.run().kept})")


def colour_count(b, x, y, rgb, size=12, tolerance=40):
    """How many pixels of about this colour the map shows within `size` pixels of (x, y)."""
    return b.evaluate("""(() => {
        const c = document.getElementById('plane'), r = window.devicePixelRatio || 1;
        const s = %d, x0 = Math.round(%f * r) - s, y0 = Math.round(%f * r) - s;
        const d = c.getContext('2d').getImageData(x0, y0, 2 * s, 2 * s).data;
        let n = 0;
        const near = (a, b) => Math.abs(a - b) <= %d;
        for (let i = 0; i < d.length; i += 4) n += near(d[i], %d) && near(d[i + 1], %d) && near(d[i + 2], %d);
        return n; })()""" % ((size, x, y, tolerance) + rgb))


def row_of(s, x1):
    """The row f = 3·x1² falls on, by the range of values the map reports for its view."""
    d, v = s["drawn"], s["view"]
    return v["height"] - (3 * x1 * x1 - d["low"]) / (d["high"] - d["low"]) * v["height"]


def column_of(s, x1):
    v = s["view"]
    return v["width"] / 2 + (x1 - v["cx"]) * v["width"] / v["w"]


def x1_of(s, column):
    v = s["view"]
    return v["cx"] + (column - v["width"] / 2) * v["w"] / v["width"]


def on_curve(s, where):
    """The curve's vertices lie on f along x1 and span the height; the marks lie on the curve."""
    d, v = s["drawn"], s["view"]
    if not check(d.get("line") and len(d["curve"]) >= v["width"] // 2,
                 "%s: no line plot drawn: %r" % (where, {k: d[k] for k in d if k != "curve"})):
        return
    scale = (d["high"] - d["low"]) / v["height"]
    worst = max(abs(y - row_of(s, x1_of(s, x))) for x, y in d["curve"])
    check(worst < 1e-6 * max(1, abs(d["high"]) / (d["high"] - d["low"])) + 0.01,
          "%s: the curve is %.3g rows off f" % (where, worst))
    ys = [y for _, y in d["curve"]]
    check(min(ys) < 0.1 * v["height"] and max(ys) > 0.9 * v["height"],
          "%s: the curve spans rows %.1f to %.1f only" % (where, min(ys), max(ys)))
    for name, (x, y) in ((k, m) for k, m in d["marks"].items() if k != "trials"):
        check(abs(y - row_of(s, x1_of(s, x))) < 0.5 + 1e-9 / scale,
              "%s: the %s mark at (%.1f, %.1f) is off the curve" % (where, name, x, y))


def one_variable(b, url, folder, binary, shots):
    transcript, total, _ = run_views.transcript_blocks(
        run_views.run_program(binary, ONE, os.path.join(folder, "one.html"),
                              os.path.join(folder, "one.svg"))[0], 1)
    b.open(url("one") + "#block=1")
    s = state(b)
    d = s["drawn"]
    on_curve(s, "block 1")
    # Outside the region: x1 < 4, hatched from the left edge to the region's edge.
    edge = column_of(s, 4)
    check(len(d["outside"]) == 1 and d["outside"][0][0] == 0 and abs(d["outside"][0][1] - edge) < 0.01,
          "the stretch outside the region is %r, not [0, %.2f]" % (d["outside"], edge))
    middle = edge / 2
    check(colour_count(b, middle, 300, HATCH) > 40 and colour_count(b, middle, 300, GROUND) > 100,
          "no hatching at column %.0f" % middle)
    inside = (edge + s["view"]["width"]) / 2
    check(colour_count(b, inside, 40, HATCH) == 0, "hatching inside the region")
    # The curve drawn where it lies, and the start on it.
    drawn_at = [colour_count(b, x, y, CURVE, size=3, tolerance=60) > 0
                for x, y in d["curve"][10:-10:37]]
    check(sum(drawn_at) >= len(drawn_at) - 1, "the curve is not drawn: %r" % drawn_at)
    start = d["marks"]["start"]
    check(abs(start[0] - column_of(s, 7)) < 0.01 and colour_count(b, *start, START) > 40,
          "the start is not drawn at x1 = 7: %r" % start)
    # Block 1 draws no point found; the point found (x1 = 4) is not drawn there.
    check(not d["found"] and d["pathTo"] == 0, "block 1 draws %r" % {k: d[k] for k in
                                                                      ("found", "pathTo")})
    check(colour_count(b, column_of(s, 4), row_of(s, 4), FOUND) == 0, "block 1: a point found drawn")
    # The tick labels along both axes.
    b.open(url("one") + "#block=%d" % total)
    s = state(b)
    on_curve(s, "the last block")
    found = s["drawn"]["marks"].get("found")
    check(s["drawn"]["found"] and found and abs(found[0] - column_of(s, 4)) < 0.01
          and colour_count(b, *found, FOUND) > 20, "the last block: the point found %r" % found)
    # A probe's trials on the curve.
    probe = next(n for n in sorted(transcript) if transcript[n][0] == 1)
    b.open(url("one") + "#block=%d" % probe)
    s = state(b)
    trials = s["drawn"]["marks"].get("trials", [])
    check(len(trials) == s["drawn"]["trials"] >= 1
          and all(abs(y - row_of(s, x1_of(s, x))) < 0.5 for x, y in trials),
          "block %d: the trials %r are not on the curve" % (probe, trials))
    legend = b.evaluate("""Array.from(document.querySelectorAll('[data-map]'),
        (e) => [e.dataset.map, e.getClientRects().length === 0, e.textContent])""")
    # Hidden means not drawn: the legend's own display must not bring a hidden entry back.
    check(all(hidden == (kind != "line") for kind, hidden, _ in legend),
          "the one-variable legend and hint: %r" % legend)
    check(b.evaluate("document.getElementById('strip').hidden"), "one variable shows a strip")
    if shots:
        b.evaluate("document.getElementById('plane').scrollIntoView(), 0")
        b.screenshot(os.path.join(shots, "one-variable.png"))
    # Zoom, follow and «весь путь» as on the plane: the curve fitted again to the view.
    b.open(url("one") + "#block=%d" % (total // 2))
    before = state(b)
    b.key("+", "Equal", 187)
    b.key("+", "Equal", 187)
    s = state(b)
    check(abs(s["view"]["w"] - before["view"]["w"] / 2.25) < 1e-9 * before["view"]["w"],
          "zoom: the width %r after %r" % (s["view"]["w"], before["view"]["w"]))
    on_curve(s, "zoomed in")
    b.key("ArrowLeft", "ArrowLeft", 37, shift=True)
    panned = state(b)
    check(abs(panned["view"]["cx"] - (s["view"]["cx"] - 80 * s["view"]["w"] / s["view"]["width"]))
          < 1e-9 * s["view"]["w"], "Shift+← moved the view to %r from %r" % (panned["view"], s["view"]))
    on_curve(panned, "panned")
    b.evaluate("document.getElementById('follow').click(), document.getElementById('next').click(), 0")
    s = state(b)
    current = s["drawn"]["marks"]["current"]
    check(0 <= current[0] <= s["view"]["width"] and 0 <= current[1] <= s["view"]["height"],
          "following: the current block at %r" % current)
    on_curve(s, "following")
    b.evaluate("document.getElementById('follow').click(), document.getElementById('whole').click(),"
               " document.getElementById('first').click(), document.getElementById('wholePath').click(), 0")
    s = state(b)
    check(s["drawn"]["found"] and s["drawn"]["pathTo"] == s["kept"] - 1,
          "«весь путь» at block 1 draws %r" % {k: s["drawn"][k] for k in ("found", "pathTo")})
    b.evaluate("document.getElementById('wholePath').click(), 0")


def strip_rows(b):
    return b.evaluate("""Array.from(document.querySelectorAll('#strip tbody tr'), (tr) => ({
        kind: tr.className, cells: Array.from(tr.cells, (c) => c.textContent),
        marks: Array.from(tr.querySelectorAll('i'), (i) => i.className),
        exact: Array.from(tr.cells, (c) => c.title)}))""")


def ten_variables(b, url, folder, binary, shots):
    transcript, total, _ = run_views.transcript_blocks(
        run_views.run_program(binary, TEN, os.path.join(folder, "ten.html"),
                              os.path.join(folder, "ten.svg"))[0], 10)
    b.open(url("ten") + "#block=1")
    note = b.evaluate("document.querySelector('#strip .note').textContent")
    check(note == "Переменные x3 … x10 не входят в f; на плоскости — только x1 и x2.",
          "the note reads %r" % note)
    rows = strip_rows(b)
    check(len(rows) == 10 and [r["cells"][0] for r in rows] == ["x%d" % k for k in range(1, 11)],
          "the strip's rows %r" % [r["cells"][0] for r in rows])
    check(all(r["kind"] == "pending" for r in rows), "block 1: probes shown %r" % rows)
    check(not state(b)["drawn"].get("line"), "ten variables draw a line plot")
    # The first sweep's probe of x7: x1 … x7 tried, x8 … x10 not yet; x3 … x7 on both sides with
    # f unchanged, kept as they were; the row of x7 holds the panel's own trials.
    x7 = 8  # the start, then a probe of each coordinate in turn
    b.open(url("ten") + "#block=%d" % x7)
    rows = strip_rows(b)
    kind = b.evaluate("document.querySelector('#values td + td').textContent")
    check(transcript[x7][0] == 1 and kind.startswith("пробный шаг по x7"),
          "block %d is %r" % (x7, kind))
    check([r["kind"] for r in rows] == [""] * 6 + ["current"] + ["pending"] * 3,
          "block %d: the rows %r" % (x7, [r["kind"] for r in rows]))
    for k in range(3, 8):
        r = rows[k - 1]
        check(r["marks"] == ["swatch rejected"] * 2 and r["cells"][2][-len(r["cells"][1]):] == r["cells"][1]
              and r["cells"][3].endswith(r["cells"][1]) and r["cells"][4].endswith("не меняется"),
              "x%d's row %r" % (k, r["cells"]))
    # The panel's trials: each one's coordinate and value, exact, as its numbers carry them (the
    # numbers of a trial's line end with its coordinate, its value and the value it had to beat).
    panel = b.evaluate("Array.from(document.querySelectorAll('#trials li'), (li) => {"
                       " const n = Array.from(li.querySelectorAll('.num'), (s) => s.dataset.exact);"
                       " return 'точно: x = ' + n[n.length - 3] + ', f = ' + n[n.length - 2]; })")
    strip_exact = [t.split("; ", 1)[1] for t in rows[6]["exact"][2:4]]
    check(strip_exact == panel, "x7's trials %r, the panel's %r" % (strip_exact, panel))
    check(state(b)["drawn"]["strip"]["current"] == 7, "the strip's current row %r"
          % state(b)["drawn"]["strip"])
    if shots:
        b.evaluate("document.getElementById('blockTitle').scrollIntoView(), 0")
        b.screenshot(os.path.join(shots, "ten-variables.png"))
    # After the sweep, every row tried; the kept trials moved x1 and x2 only.
    after = next(n for n in sorted(transcript) if transcript[n][0] != 1 and n > x7)
    b.open(url("ten") + "#block=%d" % after)
    rows = strip_rows(b)
    caption = b.evaluate("document.querySelector('#strip p:nth-of-type(2)').textContent")
    check(all(r["kind"] == "" for r in rows) and "(проход перед этим блоком)" in caption,
          "block %d: rows %r, caption %r" % (after, [r["kind"] for r in rows], caption))
    check(all("swatch kept" not in r["marks"] for r in rows[2:]),
          "a coordinate beyond x2 kept a trial: %r" % rows)
    # It fits: ten rows, no text below 16 px, nothing wider than the panel.
    fit = b.evaluate("""(() => { const s = document.getElementById('strip');
        const t = s.querySelector('table'), side = document.getElementById('side');
        return {height: t.getBoundingClientRect().height, width: t.getBoundingClientRect().width,
                side: side.getBoundingClientRect().width,
                small: Array.from(s.querySelectorAll('*'))
                  .map((e) => parseFloat(getComputedStyle(e).fontSize))
                  .filter((x) => x < 16).length}; })()""")
    check(fit["width"] <= fit["side"] and fit["height"] < 360 and fit["small"] == 0,
          "the strip does not fit: %r" % fit)
    # Three variables: one coordinate outside f, said so.
    run_views.run_program(binary, ["3", "1", "9", "-4", "0.5"], os.path.join(folder, "three.html"),
                          os.path.join(folder, "three.svg"))
    b.open(url("three") + "#block=2")
    note = b.evaluate("document.querySelector('#strip .note').textContent")
    check(note == "Переменная x3 не входит в f; на плоскости — только x1 и x2." and len(strip_rows(b)) == 3,
          "three variables: %r" % note)


def two_variables(b, url, folder, binary):
    """Two variables draw the plane as before, with no strip; a run of one variable from the form
    turns it into the graph, and one of two back into the plane."""
    run_views.run_program(binary, ["2", "5", "5", "2"], os.path.join(folder, "two.html"),
                          os.path.join(folder, "two.svg"))
    for step in range(2):
        if step == 0:
            b.open(url("two") + "#block=3")
        s = state(b)
        shown = b.evaluate("""({strip: document.getElementById('strip').hidden,
            label: document.getElementById('plane').getAttribute('aria-label'),
            legend: Array.from(document.querySelectorAll('[data-map]'),
                               (e) => [e.dataset.map, e.getClientRects().length === 0])})""")
        check(not s["drawn"].get("line") and s["drawn"]["strip"] is None and shown["strip"]
              and shown["label"] == "Плоскость x1, x2"
              and all(hidden == (kind != "plane") for kind, hidden in shown["legend"]),
              "two variables%s: %r, %r" % (" again" if step else "", s["drawn"], shown))
        if step == 0:
            for count, start in (("1", "7"), ("2", "5,5")):
                b.evaluate("""(() => { document.getElementById('count').value = %r;
                    document.getElementById('start').value = %r;
                    document.getElementById('step').value = '2';
                    document.getElementById('runButton').click();
                    return hjPage.whenShown(); })()""" % (count, start))
                if count == "1":
                    on_curve(state(b), "one variable from the form")


def main():
    args = browser.arguments()
    if args is None:
        return browser.SKIP
    with tempfile.TemporaryDirectory() as folder, browser.Browser(1280, 720) as b:
        url = lambda name: "file://" + os.path.join(folder, name + ".html")  # noqa: E731
        one_variable(b, url, folder, args.binary, args.shots)
        ten_variables(b, url, folder, args.binary, args.shots)
        two_variables(b, url, folder, args.binary)
        check(not b.script_errors(), "script errors %r" % b.script_errors())
    print("%d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
