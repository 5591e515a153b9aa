"""The page's laboratory in headless Chromium: runs named by the address and typed in the form
give the native program's transcript, a click on the plane starts a run there and keeps the run
before drawn, and the page without a run of its own opens on the 2, 5, 5, 2 example.

    python3 lab_browser_test.py --binary HJSEARCH --page HJSEARCH_HTML [--shots DIR]

The transcript is that of the program in a pipe: its trace lines and report, or its run-time
error (the page has the message without the place) and the explanation on standard error.
Exits 77 (skipped) when Chromium is not installed; with --shots it leaves screenshots in DIR.
"""

import os
import re
import subprocess
import sys
import tempfile
import urllib.parse

import browser
import run_views
import hjtest  # noqa: E402 (run_views puts tests/support on the path)

from browser import check, failures  # noqa: E402
BINARY = None

CASES = [
    ["2", "5", "5", "2"],
    ["1", "7", "1"],
    ["3", "1", "9", "-4", "0.5"],
    ["2", "-3", "2", "-1.5"],
    ["2", "5", "x"],                  # a coordinate the reader refuses: 106
    ["2", "5"],                       # the end of the input: 106
    ["11"],                           # a count out of range: 201
    ["2", "1E38", "1E38", "1"],       # an overflow at the start: 205
    ["2", "5E18", "0", "1E19"],       # an overflow after the first block: 205
    # Texts the program's line editor acts on, as it does on the same bytes from a pipe.
    ["2", "5", "5", "3\x7f2"],        # DEL erases the 3
    ["2", "5", "5", "\x852"],         # a C1 control character is ignored
    ["2", "1" + "Ж" * 40],            # quoted up to the letter that the reader's limit cuts
    ["2", "\\1"],                     # a backslash quoted as the program quotes it
]

# Addresses whose texts the form cannot hold, and the lines the program is given for them: a
# line end inside a piece ends its line; a count after 130 blanks lies beyond the 126 characters
# that a line keeps.
ADDRESS_CASES = [
    ("#n=2&x=5%0A1,5&step=2", ["2", "5", "1", "5", "2"]),
    ("#n=" + "%20" * 130 + "2&x=5,5&step=2", [" " * 130 + "2", "5", "5", "2"]),
]


def native(binary, inputs):
    """The program's run in a pipe: (trace lines, report lines, error message, explanation,
    its whole transcript without the error's place)."""
    result = subprocess.run([binary], input="".join(x + "\n" for x in inputs).encode(),
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            env=run_views.ENVIRONMENT, timeout=60, check=False)
    lines = [line.rstrip("\r") for line in result.stdout.decode("utf-8").split("\n")]
    trace, report, error = [], [], ""
    started = False
    for k, line in enumerate(lines):
        if line.startswith("Runtime error"):
            error = re.sub(r" at [0-9A-F]{4}:[0-9A-F]{4}\.$", "", line)
            break
        if line == run_views.REPORT:
            report = lines[k:k + int(inputs[0]) + 4]
            break
        if line.startswith(run_views.TITLES[0][0]):
            started = True
        if started:
            trace.append(line)
    explanation = result.stderr.decode("utf-8").rstrip("\n")
    whole = re.sub(r" at [0-9A-F]{4}:[0-9A-F]{4}\.\r\n$", ".\r\n", result.stdout.decode("utf-8"))
    return trace, report, error, explanation, whole


VIEW_FILES = {}


def expected_file(option, inputs):
    """The program's --svg or --csv of the run, or None when it writes none (a refused input)."""
    key = (option, tuple(inputs))
    if key not in VIEW_FILES:
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "run")
            subprocess.run([BINARY, option, path], input="".join(x + "\n" for x in inputs).encode(),
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                           env=run_views.ENVIRONMENT, timeout=60, check=False)
            VIEW_FILES[key] = open(path, "rb").read() if os.path.exists(path) else None
    return VIEW_FILES[key]


def native_table_rows(binary, inputs, rows):
    """The header and the first `rows` rows of the program's --csv, read from a FIFO (the run is
    cut off there)."""
    return hjtest.table_head(binary, "".join(x + "\n" for x in inputs).encode(), rows)


def saved_file(b, button, when_saved):
    """The bytes of the file the page saves when `button` is clicked (the saved Blob's, which
    are UTF-8), or None when it saves none."""
    text = b.evaluate("""new Promise((done) => { const made = URL.createObjectURL;
        let saving = false;
        URL.createObjectURL = (blob) => { URL.createObjectURL = made; saving = true;
                                          blob.text().then(done); return made(blob); };
        document.getElementById('%s').click();
        hjPage.%s().then(() => { if (!saving) { URL.createObjectURL = made; done(null); } });
        })""" % (button, when_saved))
    return None if text is None else text.encode("utf-8")


def native_lines(binary, inputs, blocks):
    """The program's transcript lines up to about block `blocks` (the run is cut off there)."""
    child = subprocess.Popen([binary], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                             env=run_views.ENVIRONMENT)
    child.stdin.write("".join(x + "\n" for x in inputs).encode())
    child.stdin.close()
    lines = []
    for line in child.stdout:
        lines.append(line.decode("utf-8"))
        if len(lines) > 3 * blocks + 20:
            break
    child.kill()
    child.wait()
    return lines


def address(inputs):
    count = inputs[0] if inputs else ""
    n = int(count) if count.isdigit() else 0
    x = inputs[1:1 + n]
    step = inputs[1 + n:2 + n]
    e = urllib.parse.quote
    hash = "#n=%s&x=%s" % (e(count, safe=""), ",".join(e(t, safe="") for t in x))
    return hash + ("&step=" + e(step[0], safe="") if step else "")


def compare(b, inputs, expected, where):
    trace, report, error, explanation, whole = expected
    shown = b.evaluate("hjPage.texts()")
    check(not b.script_errors(), "%s %r: script errors %r" % (where, inputs, b.script_errors()))
    check(shown["lines"] == trace, "%s %r: %d trace lines, the transcript's %d; first %r"
          % (where, inputs, len(shown["lines"]), len(trace), shown["lines"][:3]))
    check(shown["report"].split("\n")[:-1] == report if report else shown["report"] == "",
          "%s %r: the report %r, the transcript's %r" % (where, inputs, shown["report"], report))
    check(shown["error"] == error and shown["explanation"] == explanation,
          "%s %r: the error %r %r, the program's %r %r"
          % (where, inputs, shown["error"], shown["explanation"], error, explanation))
    # The transcript the page saves: the saved Blob's text.
    saved = b.evaluate("""new Promise((done) => { const made = URL.createObjectURL;
        URL.createObjectURL = (blob) => { URL.createObjectURL = made; blob.text().then(done);
                                          return made(blob); };
        document.getElementById('saveTranscript').click(); })""")
    check(saved == whole, "%s %r: the saved transcript differs from the program's: %r"
          % (where, inputs, [(a, b_) for a, b_ in zip(saved.split("\n"), whole.split("\n"))
                             if a != b_][:2] or (len(saved), len(whole))))
    # The picture it saves is the program's --svg, byte for byte.
    picture = expected_file("--svg", inputs)
    if picture is not None:
        drawn = b.evaluate("""new Promise((done) => { const made = URL.createObjectURL;
            URL.createObjectURL = (blob) => { URL.createObjectURL = made; blob.text().then(done);
                                              return made(blob); };
            document.getElementById('savePicture').click(); })""")
        check(drawn.encode("utf-8") == picture,
              "%s %r: the saved picture differs from --svg (%d and %d bytes)"
              % (where, inputs, len(drawn), len(picture)))
    # The table it saves is the program's --csv, byte for byte; a refused input has none, and
    # its button is off.
    table = expected_file("--csv", inputs)
    disabled = b.evaluate("document.getElementById('saveTable').disabled")
    check(disabled == (table is None), "%s %r: the table's button is %s"
          % (where, inputs, "off" if disabled else "on"))
    if table is not None:
        saved_table = saved_file(b, "saveTable", "whenTableSaved")
        check(saved_table is not None and saved_table == table,
              "%s %r: the saved table differs from --csv (%r and %d bytes)"
              % (where, inputs, saved_table and len(saved_table), len(table)))
    if error:
        on_page = b.evaluate("document.getElementById('error').textContent + '|' +"
                             " document.getElementById('explanation').textContent")
        check(on_page == error + "|" + explanation, "%s %r: the page says %r"
              % (where, inputs, on_page))
    return shown


def run_form(b, count, start, step):
    b.evaluate("""(() => {
        document.getElementById('count').value = %s;
        document.getElementById('start').value = %s;
        document.getElementById('step').value = %s;
        document.getElementById('runButton').click();
        return hjPage.whenShown(); })()"""
               % tuple('"%s"' % t.replace("\\", "\\\\").replace('"', '\\"')
                       for t in (count, start, step)))


def plane_point(view, px, py):
    """The point (x1, x2) at the pixel (px, py) of the plane in the view `view` (hjPage.view())."""
    scale = view["w"] / view["width"]
    return (view["cx"] + (px - view["width"] / 2) * scale,
            view["cy"] - (py - view["height"] / 2) * scale)


def dashed_pixels(b):
    """The pixels of the run before's path (#1f6e6e, teal, antialiased over the white region or
    the pale shading, which keeps green and blue equal) on the plane."""
    return b.evaluate("""(() => { const c = document.getElementById('plane');
        const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
        let n = 0;
        for (let i = 0; i < d.length; i += 4) {
          if (Math.abs(d[i + 1] - d[i + 2]) < 6 && d[i + 1] - d[i] > 40) n++;
        }
        return n; })()""")


def page_arguments():
    """The arguments of a test on the page without a run of its own: --binary (kept for the
    program's runs here), --page and --shots; None where Chromium is not installed."""
    global BINARY
    args = browser.arguments(lambda parser: parser.add_argument("--page", required=True))
    if args is not None:
        BINARY = args.binary
    return args


def main():
    args = page_arguments()
    if args is None:
        return browser.SKIP
    url = "file://" + os.path.abspath(args.page)
    with browser.Browser() as b:
        # The page without a run of its own: the example, its address the block alone.
        b.open(url)
        shown = compare(b, ["2", "5", "5", "2"], native(args.binary, ["2", "5", "5", "2"]),
                        "the page's own run")
        check(shown["address"] == "#block=1", "the own run's address is %r" % shown["address"])
        check(b.evaluate("document.getElementById('version').textContent").startswith("hjsearch "),
              "the page does not name its version")

        for inputs in CASES:
            expected = native(args.binary, inputs)
            # From the address, and at a block it names.
            b.open(url + address(inputs) + "&block=3")
            shown = compare(b, inputs, expected, "the address")
            if len(expected[0]) > 3:
                check(b.evaluate("hjPage.number()") == 3, "%r: the address's block 3 is %r"
                      % (inputs, b.evaluate("hjPage.number()")))
            # From the form; the address follows.
            b.open(url)
            n = int(inputs[0]) if inputs[0].isdigit() else 0
            run_form(b, inputs[0], ",".join(inputs[1:1 + n]), ",".join(inputs[1 + n:]))
            shown = compare(b, inputs, expected, "the form")
            b.open(url + shown["address"])
            compare(b, inputs, expected, "the form's address")

        for k, (hash, inputs) in enumerate(ADDRESS_CASES):
            b.open(url + hash)
            compare(b, inputs, native(args.binary, inputs), "the address " + hash[:24])
            if args.shots:
                b.screenshot(os.path.join(args.shots, "lab-address-%d.png" % k))

        # A click on the plane: x1 and x2 as three decimals, a run from there, the run before
        # drawn dashed; a drag pans and runs nothing.
        b.open(url)
        check(dashed_pixels(b) == 0, "a first run draws a run before")
        box = b.evaluate("""(() => { const c = document.getElementById('plane');
            const r = c.getBoundingClientRect();
            return [r.left + c.clientLeft, r.top + c.clientTop]; })()""")
        view = b.evaluate("hjPage.view()")
        px, py = 600, 150
        b.mouse("mousePressed", box[0] + px, box[1] + py, button="left", buttons=1, clickCount=1)
        b.mouse("mouseReleased", box[0] + px, box[1] + py, button="left", buttons=0, clickCount=1)
        b.evaluate("hjPage.whenShown()")
        x1, x2 = plane_point(view, px, py)
        start = b.evaluate("document.getElementById('start').value")
        check(start == "%.3f,%.3f" % (x1, x2), "a click set the start %r, not %.3f,%.3f"
              % (start, x1, x2))
        inputs = ["2"] + start.split(",") + ["2"]
        shown = compare(b, inputs, native(args.binary, inputs), "the click")
        check(shown["address"].startswith(address(inputs) + "&block="),
              "after the click the address is %r" % shown["address"])
        check(dashed_pixels(b) > 50, "the run before is not drawn (%d pixels)" % dashed_pixels(b))
        if args.shots:
            b.screenshot(os.path.join(args.shots, "lab-click.png"))
        # A step of 0.5 from the same start: the step's run beside the one before.
        run_form(b, "2", start, "0.5")
        check(dashed_pixels(b) > 50, "the run before the step's change is not drawn")
        if args.shots:
            b.screenshot(os.path.join(args.shots, "lab-step.png"))
        # With one variable a click sets x1 alone; with three it keeps x3.
        for count, start, expected in [("1", "7", lambda a, b_: "%.3f" % a),
                                       ("3", "1,9,-4", lambda a, b_: "%.3f,%.3f,-4" % (a, b_))]:
            run_form(b, count, start, "1")
            view = b.evaluate("hjPage.view()")
            b.mouse("mousePressed", box[0] + px, box[1] + py, button="left", buttons=1,
                    clickCount=1)
            b.mouse("mouseReleased", box[0] + px, box[1] + py, button="left", buttons=0,
                    clickCount=1)
            b.evaluate("hjPage.whenShown()")
            x1, x2 = plane_point(view, px, py)
            shown_start = b.evaluate("document.getElementById('start').value")
            check(shown_start == expected(x1, x2), "%s variables: a click set the start %r, not %r"
                  % (count, shown_start, expected(x1, x2)))
            inputs = [count] + shown_start.split(",") + ["1"]
            compare(b, inputs, native(args.binary, inputs), "the click, %s variables" % count)
        before = b.evaluate("hjPage.texts()")["inputs"]
        b.mouse("mousePressed", box[0] + 300, box[1] + 300, button="left", buttons=1, clickCount=1)
        b.mouse("mouseMoved", box[0] + 330, box[1] + 300, button="left", buttons=1)
        b.mouse("mouseReleased", box[0] + 330, box[1] + 300, button="left", buttons=0,
                clickCount=1)
        check(b.evaluate("hjPage.texts()")["inputs"] == before, "a drag started a run")
        # A long run shows its progress and can be stopped: the blocks so far stay, and are the
        # program's first blocks.
        b.evaluate("""(() => { document.getElementById('count').value = '2';
            document.getElementById('start').value = '53,83';
            document.getElementById('step').value = '13.1899';
            document.getElementById('runButton').click(); })()""")
        b.evaluate("""new Promise((done) => { const p = document.getElementById('progress');
            const seen = () => /блоков пройдено: \\d+/.test(p.textContent);
            if (seen()) done(); else new MutationObserver(() => { if (seen()) done(); })
              .observe(p, { childList: true, characterData: true, subtree: true }); })""")
        b.evaluate("document.getElementById('stop').click()")
        b.evaluate("hjPage.whenShown()")
        ending = b.evaluate("document.getElementById('ending').textContent")
        stopped = re.match(r"Прогон остановлен после блока (\d+);", ending)
        if check(stopped, "a stopped run says %r" % ending):
            count = int(stopped.group(1))
            texts = b.evaluate("hjPage.texts()")
            check(texts["report"] == "" and b.evaluate("hjPage.run().total") == count,
                  "the stopped run has %r blocks, not %d" % (b.evaluate("hjPage.run().total"),
                                                             count))
            # Its last block's lines are the program's lines of that block.
            last = texts["last"]
            blocks, _, _ = run_views.transcript_blocks(
                native_lines(args.binary, ["2", "53", "83", "13.1899"], count), 2, {count})
            check(blocks.get(count, (None, None))[1] == last,
                  "block %d of the stopped run: %r, the program's %r"
                  % (count, last, blocks.get(count)))
            # Its table is the program's first rows.
            saved_table = saved_file(b, "saveTable", "whenTableSaved")
            expected_rows = native_table_rows(args.binary, ["2", "53", "83", "13.1899"], count)
            check(saved_table is not None and saved_table == expected_rows,
                  "the stopped run's table (%r bytes) is not the program's first %d rows (%d bytes)"
                  % (saved_table and len(saved_table), count, len(expected_rows)))
        if args.shots:
            b.screenshot(os.path.join(args.shots, "lab-stopped.png"))
    print("%d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
