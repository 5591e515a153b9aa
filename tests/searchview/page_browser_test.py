"""The page and the picture in headless Chromium, against the transcript of the same run.

    python3 page_browser_test.py --binary HJSEARCH [--long] [--shots DIR]

The pages and pictures are those the program writes with --html and --svg in a piped run, and
the transcript is that of the same run.
Exits 77 (skipped) when Chromium is not installed. With --long it also checks sampled blocks of
the 11-million-line run, thinned, and a late block of it zoomed in; with --shots it leaves
screenshots in DIR for a person to look at.
"""

import json
import os
import random
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

import browser
import run_views

SMALL = ["2", "5", "5", "2"]
LONG = ["2", "53", "83", "13.1899"]

from browser import check, failures  # noqa: E402


def shown(b):
    """What the page shows: block number, address, trace text and the values table."""
    return b.evaluate("""({
        number: hjPage.number(), hash: location.hash,
        trace: document.getElementById('trace').textContent,
        title: document.getElementById('blockTitle').textContent,
        values: """ + browser.VALUES + """,
        view: hjPage.view()})""")


def check_highlight(b, state, n, where):
    """The highlight, in the page's colour of the current block, is centred where the block's
    coordinates map to in the view."""
    values, view = state["values"], state["view"]
    prefix = "" if "x1" in values else "базисная "
    x1 = float(values[prefix + "x1"])
    x2 = float(values[prefix + "x2"]) if n >= 2 else 0.0
    px = view["width"] / 2 + (x1 - view["cx"]) * view["width"] / view["w"]
    py = view["height"] / 2 - (x2 - view["cy"]) * view["width"] / view["w"]
    if n == 1:  # the graph of f = 3·x1² along x1, over the range of values the page drew
        drawn = b.evaluate("hjPage.drawn()")
        py = view["height"] * (1 - (3 * x1 * x1 - drawn["low"]) / (drawn["high"] - drawn["low"]))
    if not (12 <= px <= view["width"] - 12 and 12 <= py <= view["height"] - 12):
        return  # near the edge the ring is cut off
    red = b.evaluate("""(() => {
        const c = document.getElementById('plane'), r = window.devicePixelRatio || 1;
        const x0 = Math.round(%f * r) - 30, y0 = Math.round(%f * r) - 30;
        const d = c.getContext('2d').getImageData(x0, y0, 60, 60).data, out = [];
        const red = parseInt(hjsearch.plane.COLOURS.current.slice(1), 16);
        for (let i = 0; i < 3600; i++) {
          if (d[4 * i] === red >> 16 && d[4 * i + 1] === (red >> 8 & 255) && d[4 * i + 2] === (red & 255)) {
            out.push([(x0 + i %% 60 + 0.5) / r, (y0 + Math.floor(i / 60) + 0.5) / r]);
          }
        }
        return out; })()""" % (px, py))
    if not check(len(red) >= 20, "%s: no highlight near (%.1f, %.1f)" % (where, px, py)):
        return
    cx = sum(p[0] for p in red) / len(red)
    cy = sum(p[1] for p in red) / len(red)
    check(abs(cx - px) < 1.5 and abs(cy - py) < 1.5,
          "%s: the highlight is centred at (%.2f, %.2f), the block maps to (%.2f, %.2f)"
          % (where, cx, cy, px, py))


def check_block(b, url, number, transcript, page_block, n, requested=None):
    b.open("%s#block=%d" % (url, number if requested is None else requested))
    state = shown(b)
    where = "block %d" % number
    check(not b.script_errors(), "%s: script errors %r" % (where, b.script_errors()))
    check(state["number"] == number, "%s: the page shows block %r" % (where, state["number"]))
    check(state["hash"] == "#block=%d" % number, "%s: the address is %r" % (where, state["hash"]))
    check(state["trace"] == "\n".join(transcript[number][1]),
          "%s: the trace %r, the transcript's %r" % (where, state["trace"], transcript[number][1]))
    # The exact values, as the shortest texts that read back as the same doubles.
    same = lambda shown, data: shown is not None and float(shown) == float(data)  # noqa: E731
    if page_block["kind"] != 4:
        check(same(state["values"].get("x1"), page_block["point"][0])
              and same(state["values"].get("Значение функции"), page_block["value"]),
              "%s: the values shown %r, the data's %r" % (where, state["values"], page_block))
    check(same(state["values"]["Длина шага"], page_block["step"])
          and state["values"]["Количество вычислений функции"] == str(page_block["evaluations"]),
          "%s: the step and count shown %r" % (where, state["values"]))
    check_highlight(b, state, n, where)
    return state


def press(b, name, shift=False):
    keys = {"Right": ("ArrowRight", "ArrowRight", 39), "Left": ("ArrowLeft", "ArrowLeft", 37),
            "Home": ("Home", "Home", 36), "End": ("End", "End", 35),
            "Plus": ("+", "Equal", 187), "Minus": ("-", "Minus", 189)}
    b.key(*keys[name], shift=shift)


def check_picture_matches_page(b, page, picture, where):
    """The picture shows what the page's plane shows in its first, whole-path view at the
    picture's size: the two renderings differ in few pixels, away from the page's highlight of
    the current block, its texts and ticks and its hatching (the picture's is a pattern)."""
    b.open("file://" + page + "#block=1000000000")
    # The plane's box as wide as the picture's plane and its border: the plane is 800 by 600.
    b.evaluate("""(() => { document.getElementById('planeBox').style.width = '802px';
        return new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
        })()""")
    box = b.evaluate("""(() => { const c = document.getElementById('plane');
        const r = c.getBoundingClientRect();
        return [r.left + c.clientLeft, r.top + c.clientTop]; })()""")
    state = shown(b)
    view = state["view"]
    if not check((view["width"], view["height"]) == (800, 600),
                 "%s: the plane in a box of 802 pixels is %r" % (where, view)):
        return
    boxes = b.evaluate("hjPage.labelled().boxes")
    colours = b.evaluate("hjsearch.plane.COLOURS")
    on_page = b.pixels(box[0], box[1], 800, 600)
    b.open("file://" + picture)
    # The picture's plane in the page's colours and line widths, without what the page's plane
    # draws otherwise (the contours' values, the frame, the hatching): the geometry must be the
    # same.
    b.evaluate("""((colours) => {
        const marks = {contours: ['contour', 1.25], boundaries: ['boundary', 2],
                       probes: ['probe', 1.5], patterns: ['pattern', 2.5], returns: ['return', 2],
                       points: ['point'], start: ['start'], found: ['found']};
        for (const [id, [colour, width]] of Object.entries(marks)) {
          const e = document.getElementById(id);
          if (!e) continue;
          e.setAttribute(e.getAttribute('fill') === 'none' ? 'stroke' : 'fill', colours[colour]);
          if (width) e.setAttribute('stroke-width', width);
        }
        document.getElementById('outside').setAttribute('fill', colours.outside);
        for (const id of ['contour-labels', 'frame']) document.getElementById(id).remove();
        return 0; })(%s)""" % json.dumps(colours))
    origin = b.evaluate("""(() => { const r = document.getElementById('outside')
        .getBoundingClientRect(); return [r.left, r.top]; })()""")
    in_picture = b.pixels(origin[0], origin[1], 800, 600)
    # Where the picture's region is not: the region alone, white on black.
    b.evaluate("""(() => { const outside = document.getElementById('outside');
        for (const e of outside.parentNode.children) {
          if (e !== outside && e.id !== 'region') e.setAttribute('visibility', 'hidden');
        }
        outside.setAttribute('fill', '#000000');
        return 0; })()""")
    region = b.pixels(origin[0], origin[1], 800, 600)
    values = state["values"]
    hx = 400 + (float(values["базисная x1"]) - view["cx"]) * 800 / view["w"]
    hy = 300 - (float(values["базисная x2"]) - view["cy"]) * 800 / view["w"]
    rgb = lambda c: tuple(int(c[i:i + 2], 16) for i in (1, 3, 5))  # noqa: E731
    masked = [[False] * 800 for _ in range(600)]
    for x0, y0, x1, y1 in boxes:
        for y in range(max(0, int(y0) - 1), min(600, int(y1) + 2)):
            for x in range(max(0, int(x0) - 1), min(800, int(x1) + 2)):
                masked[y][x] = True
    differing = 0
    for y in range(600):
        for x in range(800):
            if masked[y][x] or (abs(x - hx) < 14 and abs(y - hy) < 14):
                continue
            # The page's hatching outside the region: lines x + y + 1 = 20k, 1.25 pixels wide.
            if region[y][x][0] < 250 and abs((x + y + 11) % 20 - 10) <= 2:
                continue
            p, q = on_page[y][x], in_picture[y][x]
            if max(abs(p[i] - q[i]) for i in range(3)) > 80:
                differing += 1
    print("%s: %d pixels differ" % (where, differing))
    # Antialiasing alone makes a few dozen; a contour line missing or moved makes hundreds.
    check(differing < 150,
          "%s: the picture and the page's first view differ in %d pixels" % (where, differing))


def small_run(b, args, folder):
    page, picture = os.path.join(folder, "small.html"), os.path.join(folder, "small.svg")
    transcript, total, _ = run_views.transcript_blocks(
        run_views.run_program(args.binary, SMALL, page, picture)[0], 2)
    _, blocks = run_views.page_blocks(page)
    url = "file://" + page
    b.open(url)
    check(not b.script_errors(), "the page loads with script errors %r" % b.script_errors())
    # The page asks for nothing but itself and the worker it makes from a Blob.
    asked = b.requests()
    check(asked[:1] == [url] and all(r.startswith("blob:") for r in asked[1:]),
          "the page asked for %r" % asked)

    # Every block by its address.
    for block in blocks:
        check_block(b, url, block["number"], transcript, block, 2)

    # Stepping by key, with the address following.
    b.open(url + "#block=5")
    for key, expected in [("Right", 6), ("Right", 7), ("Left", 6), ("Left", 5), ("End", total),
                          ("Right", total), ("Home", 1), ("Left", 1)]:
        press(b, key)
        state = shown(b)
        check(state["number"] == expected and state["hash"] == "#block=%d" % expected
              and state["trace"] == "\n".join(transcript[expected][1]),
              "after %s the page shows block %r at %r" % (key, state["number"], state["hash"]))

    # Zoom and pan move the view, not the block, and the highlight stays on the block's point.
    b.open(url + "#block=12")
    before = shown(b)
    press(b, "Plus")
    press(b, "Plus")
    zoomed = shown(b)
    check(abs(zoomed["view"]["w"] * 2.25 - before["view"]["w"]) < 1e-9 * before["view"]["w"],
          "two presses of + made the view %r from %r" % (zoomed["view"], before["view"]))
    check_highlight(b, zoomed, 2, "block 12 zoomed")
    press(b, "Right", shift=True)
    panned = shown(b)
    check(panned["number"] == 12 and panned["view"]["cx"] > zoomed["view"]["cx"],
          "Shift+Right made the view %r at block %r" % (panned["view"], panned["number"]))
    check_highlight(b, panned, 2, "block 12 panned")
    press(b, "Minus")
    check(abs(shown(b)["view"]["w"] - panned["view"]["w"] * 1.5) < 1e-9 * panned["view"]["w"],
          "- did not zoom out")

    # The wheel zooms about the point under the pointer; a drag moves the view with the pointer.
    b.open(url + "#block=3")
    box = b.evaluate("""(() => { const c = document.getElementById('plane');
        const r = c.getBoundingClientRect();
        return [r.left + c.clientLeft, r.top + c.clientTop]; })()""")
    before = shown(b)["view"]
    # The pointer at whole page pixels, and so at this point of the plane.
    pointer = (round(box[0]) + 200, round(box[1]) + 450)
    at = (pointer[0] - box[0], pointer[1] - box[1])

    def world(v, p):
        return (v["cx"] + (p[0] - v["width"] / 2) * v["w"] / v["width"],
                v["cy"] - (p[1] - v["height"] / 2) * v["w"] / v["width"])

    for _ in range(3):
        b.mouse("mouseWheel", pointer[0], pointer[1], deltaX=0, deltaY=-100)
    b.wait_for("Math.abs(hjPage.view().w * 1.25 ** 3 - %r) < %r" % (before["w"], 1e-9 * before["w"]),
               "the view after three turns of the wheel")
    after = shown(b)["view"]
    check(abs(after["w"] * 1.25 ** 3 - before["w"]) < 1e-9 * before["w"],
          "three turns of the wheel made the view %r from %r" % (after, before))
    check(all(abs(p - q) < 1e-9 * before["w"]
              for p, q in zip(world(before, at), world(after, at))),
          "the wheel moved the point under the pointer: %r to %r" % (before, after))
    b.mouse("mousePressed", box[0] + 300, box[1] + 300, button="left", buttons=1, clickCount=1)
    b.mouse("mouseMoved", box[0] + 350, box[1] + 320, button="left", buttons=1)
    b.mouse("mouseMoved", box[0] + 400, box[1] + 340, button="left", buttons=1)
    b.mouse("mouseReleased", box[0] + 400, box[1] + 340, button="left", buttons=0, clickCount=1)
    dragged = shown(b)
    scale = after["w"] / after["width"]
    check(abs(dragged["view"]["cx"] - (after["cx"] - 100 * scale)) < 1e-9 * after["w"]
          and abs(dragged["view"]["cy"] - (after["cy"] + 40 * scale))
          < 1e-9 * after["w"] and dragged["number"] == 3,
          "a drag by (100, 40) made the view %r from %r" % (dragged["view"], after))
    check_highlight(b, dragged, 2, "block 3 dragged")

    # Addresses past either end and of no block.
    for requested, expected in [(0, 1), (-3, 1), (total + 1, total), (10 ** 12, total)]:
        b.open("%s#block=%d" % (url, requested))
        check(shown(b)["number"] == expected, "#block=%d shows %r" % (requested,
                                                                     shown(b)["number"]))
    b.open(url + "#nothing")
    check(shown(b)["number"] == 1, "a page without a block in its address opens at block 1")

    # The slider (by block number) and Play.
    b.evaluate("(() => { const s = document.getElementById('slider'); s.value = '10';"
               " s.dispatchEvent(new Event('input')); })()")
    check(shown(b)["number"] == 10, "the slider at 10 shows block %r" % shown(b)["number"])
    b.evaluate("(() => { document.getElementById('speed').value = '100';"
               " document.getElementById('play').click(); })()")
    b.wait_for("hjPage.number() > 10", "Play stepping on from block 10")
    check(not b.script_errors(), "script errors while stepping %r" % b.script_errors())
    if args.shots:
        b.open(url + "#block=7")
        b.screenshot(os.path.join(args.shots, "small-block-7.png"))

    # The picture: valid SVG that Chromium renders.
    root = ElementTree.parse(picture).getroot()
    check(root.tag == "{http://www.w3.org/2000/svg}svg", "the picture's root is %s" % root.tag)
    b.open("file://" + picture)
    rendered = b.evaluate("""(() => { const e = document.documentElement;
        return { ns: e.namespaceURI, width: e.getBBox().width,
                 paths: document.querySelectorAll('path').length }; })()""")
    check(rendered["ns"] == "http://www.w3.org/2000/svg" and rendered["width"] > 100
          and rendered["paths"] >= 5, "the picture renders as %r" % rendered)
    check(not b.script_errors(), "the picture shows errors %r" % b.script_errors())
    if args.shots:
        b.screenshot(os.path.join(args.shots, "small-picture.png"))
    check_picture_matches_page(b, page, picture, "the (5, 5) run")


def other_dimensions(b, args, folder):
    """One variable and three: the map shows the graph of f along x1 for one, x1 and x2 for
    three, the block view all n, and the trace all n + 1 lines."""
    for inputs in [["1", "7", "1"], ["3", "1", "9", "-4", "0.5"]]:
        n = int(inputs[0])
        page, picture = os.path.join(folder, "n.html"), os.path.join(folder, "n.svg")
        lines, code = run_views.run_program(args.binary, inputs, page, picture)
        transcript, total, _ = run_views.transcript_blocks(lines, n)
        _, blocks = run_views.page_blocks(page)
        url = "file://" + page
        for block in blocks[:6] + blocks[-3:]:
            state = check_block(b, url, block["number"], transcript, block, n)
            names = [name for name in state["values"] if name.startswith("x")]
            check(names == ["x%d" % (k + 1) for k in range(n)] or block["kind"] == 4,
                  "%r block %d lists %r" % (inputs, block["number"], names))


def chart_marks(b, args, folder):
    """An infeasible base value is marked on the value chart's top line, and a zero step on the
    step chart's bottom line, each in its own colour; a run without either has no such mark."""
    cases = [(["2", "1", "1", "0.5"], "chartValue", (204, 0, 0), True),   # an infeasible start
             (["2", "5", "5", "2"], "chartValue", (204, 0, 0), False),
             (["2", "3", "1", "0"], "chartStep", (0, 0, 204), True),      # a zero step
             (["2", "5", "5", "2"], "chartStep", (0, 0, 204), False)]
    for inputs, chart, colour, marked in cases:
        page, picture = os.path.join(folder, "marks.html"), os.path.join(folder, "marks.svg")
        run_views.run_program(args.binary, inputs, page, picture)
        b.open("file://" + page)
        count = b.evaluate("""(() => { const c = document.getElementById('%s');
            const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
            let n = 0;
            for (let i = 0; i < d.length; i += 4) {
              if (d[i] === %d && d[i + 1] === %d && d[i + 2] === %d) n++;
            }
            return n; })()""" % ((chart,) + colour))
        check((count > 20) == marked, "%r: %d marked pixels on %s" % (inputs, count, chart))


def ended_runs(b, args, folder):
    """Runs ended by an overflow, before the first block and after it: the page says so."""
    for inputs, blocks in [(["2", "1E38", "1E38", "1"], 0), (["2", "5E18", "0", "1E19"], 1)]:
        page, picture = os.path.join(folder, "ended.html"), os.path.join(folder, "ended.svg")
        code = run_views.run_program(args.binary, inputs, page, picture)[1]
        check(code == 205, "the overflowing run %r exits %d" % (inputs, code))
        b.open("file://" + page)
        check(not b.script_errors(), "%r: script errors %r" % (inputs, b.script_errors()))
        ending = b.evaluate("document.getElementById('ending').textContent")
        check("205" in ending, "%r: the page says %r" % (inputs, ending))
        check(b.evaluate("document.getElementById('trace').textContent.split('\\n').length")
              == (3 if blocks else 1), "%r: the trace shown is wrong" % inputs)
        ElementTree.parse(picture)
        b.open("file://" + picture)
        check(not b.script_errors(), "%r: the picture shows errors" % inputs)


def long_run(b, args, folder):
    page, picture = os.path.join(folder, "long.html"), os.path.join(folder, "long.svg")
    # The blocks compared: around the end of the head, in the middle at offsets that any stride
    # up to 1024 keeps, and the last 50,002.
    rng = random.Random(7)
    samples = set([1, 2, 3, 49999, 50000, 50001] +
                  [50001 + 1024 * rng.randrange(3000) for _ in range(12)])
    child, lines = run_views.stream_program(args.binary, LONG, page, picture)
    transcript, total, count = run_views.transcript_blocks(lines, 2, samples, keep_last=50002)
    check(child.wait() == 0, "the long run failed")
    samples |= {total - 49999, total - 49998, total - 1, total}
    data, blocks = run_views.page_blocks(page)
    check(data["total"] > 200000 and data["kept"] <= 200000,
          "the long run keeps %d of %d blocks" % (data["kept"], data["total"]))
    kept = [block["number"] for block in blocks]
    by_number = {block["number"]: block for block in blocks}
    check(total == data["total"] and count == blocks[-1]["evaluations"],
          "the transcript has %d blocks and %s evaluations" % (total, count))
    url = "file://" + page
    for number in sorted(samples):
        if check(number in by_number and number in transcript, "block %d is missing" % number):
            check_block(b, url, number, transcript, by_number[number], 2)

    # A block thinned out opens the nearest kept one.
    middle = [x for x in kept if 50000 < x <= data["total"] - 50000]
    stride = middle[1] - middle[0]
    requested = middle[100] + stride // 2 - 1
    b.open("%s#block=%d" % (url, requested))
    state = shown(b)
    check(state["number"] == middle[100] and str(requested) in state["title"],
          "#block=%d shows %r: %r" % (requested, state["number"], state["title"]))
    check(str(data["total"]) in b.evaluate("document.getElementById('thinning').textContent"),
          "the page does not say what was thinned")
    # The table is every block: a thinned run's cannot be saved, and the button says so.
    check(b.evaluate("""(() => { const t = document.getElementById('saveTable');
        return t.disabled && t.title.includes('прорежен'); })()"""),
          "the thinned run's table can be saved")

    # The last blocks followed at the scale of their step (down to 1.3E-9): each is drawn where
    # its coordinates map to.
    late = kept[-2]
    b.open("%s#block=%d" % (url, late))
    b.evaluate("document.getElementById('follow').click()")
    for key in [None, "End", "Left", "Left", "Left"]:
        if key:
            press(b, key)
        state = shown(b)
        step = abs(float(state["values"]["Длина шага"]))
        check(state["view"]["w"] <= 100 * step, "following a step of %g left the view %r wide"
              % (step, state["view"]["w"]))
        check_highlight(b, state, 2, "late block %d followed" % state["number"])
    press(b, "End")
    check(not b.script_errors(), "script errors on the long page %r" % b.script_errors())
    check_picture_matches_page(b, page, picture, "the long run")
    if args.shots:
        b.screenshot(os.path.join(args.shots, "long-late-zoomed.png"))
        b.open(url)
        b.screenshot(os.path.join(args.shots, "long-whole.png"))


def main():
    def more(p):
        p.add_argument("--long", action="store_true")

    args = browser.arguments(more)
    if args is None:
        return browser.SKIP
    with tempfile.TemporaryDirectory() as folder, browser.Browser() as b:
        if args.long:
            long_run(b, args, folder)
        else:
            small_run(b, args, folder)
            ended_runs(b, args, folder)
            other_dimensions(b, args, folder)
            chart_marks(b, args, folder)
    print("%d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
