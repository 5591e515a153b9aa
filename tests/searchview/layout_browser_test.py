"""The page for a projector and a phone, in headless Chromium: the plane and the block panel side
by side at 1280×720 and 1024×768, one below the other at 390×844 without sideways scrolling; the
plane's drawing at the size of its box, click and zoom right at every size; lines and shading
with a contrast of at least 3:1; the axes' ticks with their values, labelled contours and a
legend that names every mark as the panel names it.

    python3 layout_browser_test.py --binary HJSEARCH [--shots DIR]

Exits 77 (skipped) when Chromium is not installed; with --shots it leaves a screenshot of block 2
of the (5, 5), step 2 run at each size in DIR.
"""

import os
import re
import sys
import tempfile

import browser
import run_views
from browser import check, failures

SMALL = ["2", "5", "5", "2"]
SIZES = [(1280, 720, True), (1024, 768, True), (390, 844, False)]
NUMBER = re.compile(r"-?\d+(\.\d+)?(E-?\d+)?")



def boxes(b):
    return b.evaluate("""(() => {
        const box = (id) => { const r = document.getElementById(id).getBoundingClientRect();
          return {left: r.left, right: r.right, top: r.top, bottom: r.bottom}; };
        const c = document.getElementById('plane');
        return {plane: box('plane'), side: box('side'), title: box('blockTitle'),
                tools: box('tools'), width: innerWidth,
                scrollWidth: document.scrollingElement.scrollWidth,
                bitmap: [c.width, c.height], dpr: devicePixelRatio, view: hjPage.view()}; })()""")


def layout(b, url, width, height, wide, shots):
    """The plane and the panel side by side (or stacked on a phone), within the window's width;
    the drawing at the plane's size."""
    where = "%dx%d" % (width, height)
    b.open(url + "#block=2")
    got = boxes(b)
    plane, side, view = got["plane"], got["side"], got["view"]
    check(got["scrollWidth"] <= got["width"],
          "%s: the page scrolls sideways (%r wide)" % (where, got["scrollWidth"]))
    check(plane["right"] <= width and side["right"] <= width,
          "%s: the plane %r or the panel %r past the window" % (where, plane, side))
    if wide:
        check(side["left"] >= plane["right"] and side["top"] < plane["bottom"]
              and plane["top"] < side["bottom"],
              "%s: the panel %r is not beside the plane %r" % (where, side, plane))
        # The panel's title level with the plane's top, so both are seen at once.
        check(abs(got["title"]["top"] - plane["top"]) < 40,
              "%s: the panel's title at %r, the plane's top at %r"
              % (where, got["title"]["top"], plane["top"]))
        check(plane["right"] - plane["left"] >= 560 and view["height"] <= height - 100,
              "%s: the plane is %r" % (where, view))
    else:
        check(plane["bottom"] <= side["top"] <= got["tools"]["top"],
              "%s: the plane %r, the panel %r and the tools %r are not stacked in order"
              % (where, plane, side, got["tools"]))
        check(plane["right"] - plane["left"] >= width - 40,
              "%s: the plane is only %r wide" % (where, plane["right"] - plane["left"]))
    # The drawing at the plane's size in pixels: its box less the border, at the pixel ratio.
    check(abs(plane["right"] - plane["left"] - 2 - view["width"]) < 1e-6
          and abs(plane["bottom"] - plane["top"] - 2 - view["height"]) < 1e-6
          and got["bitmap"] == [round(view["width"] * got["dpr"]), round(view["height"] * got["dpr"])],
          "%s: the drawing %r for a plane of %r" % (where, got["bitmap"], plane))
    small = b.evaluate("""Array.from(document.querySelectorAll('body *'))
        .filter((e) => Array.from(e.childNodes).some((c) => c.nodeType === 3 && c.textContent.trim())
                && e.getClientRects().length)
        .map((e) => [e.id || e.tagName, parseFloat(getComputedStyle(e).fontSize)])
        .filter(([, size]) => size < 16)""")
    check(not small, "%s: text under 16 px: %r" % (where, small[:5]))
    if shots:
        b.evaluate("window.scrollTo(0, document.getElementById('main').offsetTop - 4), 0")
        b.screenshot(os.path.join(shots, "layout-%s.png" % where))
    return got


def marks(b, url, where):
    """The contours' labels, the ticks with their values, the colours' contrast and that they
    are the colours drawn and shown in the legend."""
    b.open(url + "#block=2")
    labelled = b.evaluate("hjPage.labelled()")
    check(len(labelled["contours"]) >= 5 and all(NUMBER.fullmatch(t) for t in labelled["contours"]),
          "%s: the contours' labels %r" % (where, labelled["contours"]))
    # The level of the value found is among them.
    check("44" in labelled["contours"], "%s: no contour of 44 labelled: %r"
          % (where, labelled["contours"]))
    for axis in ("x1", "x2"):
        values = [float(t) for t in labelled[axis] if NUMBER.fullmatch(t)]
        steps = {round(q - p, 9) for p, q in zip(values, values[1:])}
        check(len(labelled[axis]) >= 2 and len(values) == len(labelled[axis]) and len(steps) == 1
              and next(iter(steps)) > 0,
              "%s: the ticks of %s read %r" % (where, axis, labelled[axis]))
    colours = b.evaluate("hjsearch.plane.COLOURS")
    # Every line, mark and text drawn over the region or the shading: all but the backgrounds
    # and the kept trial's fill inside its ring.
    lines = [name for name in colours if name not in ("region", "outside", "keptFill")]
    for name in lines:
        for background in ("region", "outside"):
            ratio = browser.contrast(colours[name], colours[background])
            check(ratio >= 3, "%s: %s %s against the %s %s: %.2f:1"
                  % (where, name, colours[name], background, colours[background], ratio))
    # The colours are the ones drawn: the hatching, the contours and the boundaries have pixels
    # of their own colour on the plane.
    drawn = b.evaluate("""((colours) => { const c = document.getElementById('plane');
        const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data, n = {};
        for (const [name, colour] of Object.entries(colours)) {
          const v = parseInt(colour.slice(1), 16);
          n[name] = 0;
          for (let i = 0; i < d.length; i += 4) {
            n[name] += d[i] === v >> 16 && d[i + 1] === (v >> 8 & 255) && d[i + 2] === (v & 255);
          }
        }
        return n; })(%r)""" % {k: colours[k] for k in ("hatch", "contour", "boundary", "outside")})
    check(all(count >= 50 for count in drawn.values()), "%s: pixels of the colours %r" % (where, drawn))
    # The legend's swatches in the colours drawn.
    rgb = lambda c: "rgb(%d, %d, %d)" % tuple(int(c[i:i + 2], 16) for i in (1, 3, 5))  # noqa: E731
    swatches = b.evaluate("""Object.fromEntries(Array.from(document.querySelectorAll('#marks .swatch'),
        (e) => { const s = getComputedStyle(e);
                 return [e.className.replace('swatch ', ''),
                         [s.backgroundColor, s.backgroundImage, s.borderTopColor]]; }))""")
    for swatch, colour in [("start", "start"), ("base", "base"), ("probe", "probe"),
                           ("kept", "kept"), ("pattern", "pattern"), ("found", "found"),
                           ("boundary", "boundary"), ("contour", "contour"),
                           ("current", "current"), ("return", "return"),
                           ("previous", "previous"), ("infeasible", "hatch"),
                           ("infeasible", "outside"), ("rejected", "rejected")]:
        check(swatch in swatches and any(rgb(colours[colour]) in s for s in swatches[swatch]),
              "%s: the legend's %s swatch %r is not in %s" % (where, swatch,
                                                             swatches.get(swatch), colour))


def legend(b, url, transcript):
    """The legend names every mark, and names the blocks' kinds as the block panel does."""
    names = b.evaluate("""Array.from(document.querySelectorAll('#marks span'),
        (s) => s.textContent.trim())""")
    for name in ["начальная точка", "базисная точка", "пробный шаг", "пробный шаг принят",
                 "пробный шаг отвергнут", "поиск по образцу", "найденная точка",
                 "граница допустимой области", "путь предыдущего прогона"]:
        check(name in names, "the legend %r does not name %r" % (names, name))
    check(any(n.startswith("линии уровня") for n in names)
          and any(n.startswith("вне области") for n in names)
          and any(n.startswith("точка текущего блока") for n in names),
          "the legend %r lacks the contours, the outside or the current block" % names)
    # The kinds of blocks as the panel's values table names them: a probe's without its
    # coordinate and outcome.
    for kind in (0, 1, 2, 3):
        number = min(n for n in transcript if transcript[n][0] == kind)
        b.open(url + "#block=%d" % number)
        said = b.evaluate("""document.querySelector('#values tr td + td').textContent""")
        check(said.split(" по x")[0] in names,
              "block %d is «%s» in the panel, the legend names %r" % (number, said, names))
    b.open(url + "#block=2")
    trials = b.evaluate("""Array.from(document.querySelectorAll('#trials li'), (li) => li.textContent)""")
    check(any(t.endswith("принят") for t in trials) and any(t.endswith("отвергнут") for t in trials),
          "block 2's trials %r" % trials)
    values = b.evaluate("""Array.from(document.querySelectorAll('#values tr td:first-child'),
        (td) => td.textContent)""")
    check("Значение функции в базисной точке" in values, "the panel's rows %r" % values)


def pointer(b, url, where):
    """At this size a click starts the run at the point under it, and the wheel zooms about the
    point under the pointer."""
    b.open(url + "#block=3")
    box = b.evaluate("""(() => { const c = document.getElementById('plane');
        c.scrollIntoView(); const r = c.getBoundingClientRect();
        return [r.left + c.clientLeft, r.top + c.clientTop]; })()""")
    view = b.evaluate("hjPage.view()")
    at = (round(box[0] + view["width"] * 0.3) - box[0], round(box[1] + view["height"] * 0.7) - box[1])

    def world(v):
        scale = v["w"] / v["width"]
        return (v["cx"] + (at[0] - v["width"] / 2) * scale, v["cy"] - (at[1] - v["height"] / 2) * scale)

    before = world(view)
    b.mouse("mouseWheel", box[0] + at[0], box[1] + at[1], deltaX=0, deltaY=-100)
    b.wait_for("Math.abs(hjPage.view().w * 1.25 - %r) < %r" % (view["w"], 1e-9 * view["w"]),
               "%s: the view after a turn of the wheel" % where)
    zoomed = b.evaluate("hjPage.view()")
    check(abs(zoomed["w"] * 1.25 - view["w"]) < 1e-9 * view["w"]
          and all(abs(p - q) < 1e-9 * view["w"] for p, q in zip(before, world(zoomed))),
          "%s: the wheel made %r from %r" % (where, zoomed, view))
    b.mouse("mousePressed", box[0] + at[0], box[1] + at[1], button="left", buttons=1, clickCount=1)
    b.mouse("mouseReleased", box[0] + at[0], box[1] + at[1], button="left", buttons=0, clickCount=1)
    b.evaluate("hjPage.whenShown()")
    start = b.evaluate("document.getElementById('start').value")
    x1, x2 = world(zoomed)
    check(start == "%.3f,%.3f" % (x1, x2), "%s: a click set the start %r, not %.3f,%.3f"
          % (where, start, x1, x2))


def resized(b, url):
    """A window made smaller gives the plane a smaller drawing and, where the whole path was
    shown, the whole path's view at the new size, as a page opened at that size shows it; a view
    zoomed in keeps its centre and width."""
    b.page("Emulation.setDeviceMetricsOverride",
           {"width": 1024, "height": 768, "deviceScaleFactor": 1, "mobile": False})
    b.open(url + "#block=5")
    fresh = b.evaluate("hjPage.view()")
    b.page("Emulation.setDeviceMetricsOverride",
           {"width": 1280, "height": 720, "deviceScaleFactor": 1, "mobile": False})
    b.open(url + "#block=5")
    wide = b.evaluate("hjPage.view()")
    b.page("Emulation.setDeviceMetricsOverride",
           {"width": 1024, "height": 768, "deviceScaleFactor": 1, "mobile": False})
    b.evaluate("new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)))")
    narrow = b.evaluate("hjPage.view()")
    check(wide["width"] > narrow["width"] and narrow == fresh,
          "made narrower, the plane shows %r; opened narrow %r; wide it was %r"
          % (narrow, fresh, wide))
    check(b.evaluate("hjPage.number()") == 5, "the resize changed the block")
    b.evaluate("document.getElementById('zoomIn').click(), 0")
    zoomed = b.evaluate("hjPage.view()")
    b.page("Emulation.setDeviceMetricsOverride",
           {"width": 1280, "height": 720, "deviceScaleFactor": 1, "mobile": False})
    b.evaluate("new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)))")
    again = b.evaluate("hjPage.view()")
    check(again["width"] == wide["width"]
          and (again["cx"], again["cy"], again["w"]) == (zoomed["cx"], zoomed["cy"], zoomed["w"]),
          "a zoomed view made wider is %r, from %r" % (again, zoomed))


def main():
    args = browser.arguments()
    if args is None:
        return browser.SKIP
    with tempfile.TemporaryDirectory() as folder:
        page, picture = os.path.join(folder, "small.html"), os.path.join(folder, "small.svg")
        transcript = run_views.transcript_blocks(
            run_views.run_program(args.binary, SMALL, page, picture)[0], 2)[0]
        url = "file://" + page
        for width, height, wide in SIZES:
            with browser.Browser(width, height) as b:
                where = "%dx%d" % (width, height)
                got = layout(b, url, width, height, wide, args.shots)
                print("%s: the plane %r, the panel %r" % (where, got["plane"], got["side"]))
                marks(b, url, where)
                pointer(b, url, where)
                if width == 1280:
                    legend(b, url, transcript)
                    resized(b, url)
                check(not b.script_errors(), "%s: script errors %r" % (where, b.script_errors()))
    print("%d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
