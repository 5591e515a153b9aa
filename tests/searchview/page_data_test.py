"""The page's data and the picture against the transcript of the same run, block by block.

    python3 page_data_test.py --binary HJSEARCH [--runs N] [--seed S]

For fixed and random inputs the program runs piped with --html and --svg; its transcript is read
into blocks. The page carries the typed texts and how the run ended; the engine it embeds runs
them again (under node), and every block it gives must have the transcript's kind and lines; its full-precision numbers must be exact Reals whose 3-decimal texts
are the transcript's; its evaluation count must end at the report's. The picture must parse as
SVG.
"""

import argparse
import os
import subprocess
import random
import sys
import tempfile
import time
import xml.etree.ElementTree as ElementTree

import run_views
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import hjtest  # noqa: E402

FIXED = [
    ["2", "5", "5", "2"],
    ["1", "7", "1"],
    ["3", "1", "9", "-4", "0.5"],
    ["2", "-3", "2", "-1.5"],  # a negative step
    ["2", "3", "1", "0"],  # a zero step: one reduction ends the search
    ["4", "10", "0", "2.5", "7", "3.3333333333333"],
]


def check_run(args, inputs, folder):
    page, picture = os.path.join(folder, "run.html"), os.path.join(folder, "run.svg")
    n = int(inputs[0])
    lines, code = run_views.run_program(args.binary, inputs, page, picture)
    if code != 0:
        return "skipped (exit %d)" % code
    transcript, total, count = run_views.transcript_blocks(lines, n)
    data, blocks = run_views.page_blocks(page)
    failures = []

    def fail(text):
        failures.append("%s: %s" % (" ".join(inputs), text))

    if data["total"] != total:
        fail("the page has %d blocks, the transcript %d" % (data["total"], total))
    if total <= 200000 and data["kept"] != total:
        fail("%d of %d blocks kept" % (data["kept"], total))
    if not blocks or blocks[-1]["evaluations"] != count:
        fail("the evaluation count ends at %s, the report says %s"
             % (blocks[-1]["evaluations"] if blocks else None, count))
    previous = None
    previous_step = None
    for block in blocks:
        number = block["number"]
        kind, expected_lines = transcript[number]
        where = "block %d" % number
        if block["kind"] != kind:
            fail("%s: kind %d, the transcript's %d" % (where, block["kind"], kind))
            continue
        if block["lines"] != expected_lines:
            fail("%s: lines %r, the transcript's %r" % (where, block["lines"], expected_lines))
        if kind != 4:
            title = next(t for t, k in run_views.TITLES if k == kind)
            texts = [run_views.trace_text(block["value"])]
            texts += [run_views.trace_text(x) for x in block["point"]]
            if [title + texts[0]] + texts[1:] != expected_lines:
                fail("%s: the numbers %r %r give %r" % (where, block["value"], block["point"],
                                                        texts))
        for x in block["base"] + [block["step"], block["baseValue"]]:
            run_views.real_of(x)  # every number is exactly a Real
        if kind in (0, 3) and block["base"] != block["point"]:
            fail("%s: the base point %r is not the point %r" % (where, block["base"],
                                                               block["point"]))
        if kind == 1 and previous is not None and previous["number"] == number - 1:
            k = block["coordinate"]
            moved = [i + 1 for i in range(n) if block["point"][i] != previous["point"][i]]
            if not 1 <= k <= n or moved not in ([], [k]):
                fail("%s: a probe of x%d moved %r" % (where, k, moved))
            if (block["outcome"] == 3) != (moved == []):
                fail("%s: outcome %d but moved %r" % (where, block["outcome"], moved))
        if previous is not None and block["evaluations"] < previous["evaluations"]:
            fail("%s: the evaluation count falls" % where)
        if previous_step is not None and kind != 4 and block["step"] != previous_step:
            fail("%s: the step changed outside a reduction" % where)
        previous_step = block["step"]
        if kind != 4:
            previous = block
    carried = data["data"]
    if carried["ending"] != {"kind": "finished", "error": 0, "blocks": total} or data["code"] != 0:
        fail("the page says %r of a finished run, its engine ends %d"
             % (carried["ending"], data["code"]))
    if carried["inputs"] != inputs or carried["stored"]["n"] != n:
        fail("the page carries the inputs %r" % carried)
    # The stored start and step are exactly Reals, and the start block's point.
    if blocks and ([float(x) for x in blocks[0]["point"]] != carried["stored"]["x"]
                   or float(blocks[0]["step"]) != carried["stored"]["step"]):
        fail("the stored forms %r are not the first block's %r" % (carried["stored"], blocks[0]))
    report = lines[lines.index(run_views.REPORT):] if run_views.REPORT in lines else []
    if data["report"].split("\n")[:-1] != [line.rstrip("\r") for line in report][:n + 4]:
        fail("the engine's report %r, the transcript's %r" % (data["report"], report))

    root = ElementTree.parse(picture).getroot()
    if root.tag != "{http://www.w3.org/2000/svg}svg":
        fail("the picture's root is %s" % root.tag)
    if len(list(root.iter("{http://www.w3.org/2000/svg}path"))) < 5:
        fail("the picture has too few paths")
    for failure in failures[:10]:
        print("FAIL", failure)
    return "failed" if failures else "ok"


def check_closed_output(args, folder):
    """A run whose output is closed after a few thousand lines: the page says after which block,
    and its engine stops there, with the transcript's blocks up to it."""
    page = os.path.join(folder, "closed.html")
    child = subprocess.Popen([args.binary, "--html", page], stdin=subprocess.PIPE,
                             stdout=subprocess.PIPE, env=run_views.ENVIRONMENT)
    child.stdin.write(b"2\n53\n83\n13.1899\n")
    child.stdin.close()
    lines = [child.stdout.readline().decode("utf-8") for _ in range(3000)]
    child.stdout.close()
    child.wait()
    data, blocks = run_views.page_blocks(page)
    ending = data["data"]["ending"]
    transcript, total, _ = run_views.transcript_blocks(lines, 2)
    failures = []
    if ending["kind"] != "outputClosed" or not total - 1 <= ending["blocks"]:
        failures.append("a closed output: the page says %r after %d whole blocks read"
                        % (ending, total))
    if data["code"] != -1 or data["total"] != ending["blocks"] or data["report"]:
        failures.append("a closed output: the engine ends %d after %d blocks"
                        % (data["code"], data["total"]))
    for block in blocks[:total - 1]:
        if block["lines"] != transcript[block["number"]][1]:
            failures.append("a closed output: block %d is %r" % (block["number"], block["lines"]))
            break
    for failure in failures:
        print("FAIL", failure)
    return "failed" if failures else "ok"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--runs", type=int, default=60)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    cases = FIXED + [hjtest.page_inputs(rng) for _ in range(args.runs)]
    results = {}
    with tempfile.TemporaryDirectory() as folder:
        result = check_closed_output(args, folder)
        results[result] = results.get(result, 0) + 1
        for inputs in cases:
            started = time.monotonic()
            result = check_run(args, inputs, folder)
            if time.monotonic() - started > 5:
                print("%.1f s" % (time.monotonic() - started), inputs)
            results[result] = results.get(result, 0) + 1
            if result != "ok":
                print(result, inputs)
    print(results)
    return 1 if "failed" in results else 0


if __name__ == "__main__":
    sys.exit(main())
