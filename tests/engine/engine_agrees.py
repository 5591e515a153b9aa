"""The engine (the WebAssembly module the page embeds, run under node) against the program: for
the examples, a long run and random inputs, the engine's trace and report are the program's
transcript from its first trace line on, byte for byte, and a run that ends with a run-time error
ends with the same error and the same explanation. And the geometry of views (contours, region,
boundaries, ticks) is, double for double, that of the same sources built natively.

    python3 engine_agrees.py --binary HJSEARCH --engine hjengine.js --view-dump VIEW_DUMP
                             [--node NODE] [--runs N]
"""

import argparse
import concurrent.futures
import hashlib
import json
import os
import random
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import hjtest  # noqa: E402

FIRST_TRACE_LINE = "Начальное значение функции".encode("utf-8")
ERROR = re.compile(rb"Runtime error (\d{3}) at [0-9A-F]{4}:[0-9A-F]{4}\.\r\n$")

# The examples of the search's rules, the two of the manual, and runs that end in each error.
EXAMPLES = [
    "2\n3\n1\n3\n", "2\n5\n5\n2\n", "2\n5\n5\n3\n", "2\n0\n0\n4\n", "2\n0\n0\n2\n", "1\n6\n2\n",
    "3\n3\n1\n7\n3\n", "2\n5\n5\n0\n", "2\n5\n5\n-2\n", "2\n3\n1\n0.5\n", "3\n2.37130\n18\n7.3\n",
    "10\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n1\n", "2\n1E19\n5\n2\n", "2\n5\n5\n1.7E38\n",
    "2\n-1.7E38\n-1.7E38\n1E38\n", "2\n5\n", "", "x\n", "0\n", "11\n", "$FFFF\n", "2\n5\n5\nЖ\n",
    "2 junk\n\n  5 6\n\t5\n2", "2\n5\n5\n1E-9\n",
    # An overflow in a pattern move; in an evaluation are those above.
    "10\n3\n1.000001\n" + "8.6E37\n" * 8 + "1E18\n",
]
LONG_RUNS = ["2\n53\n83\n13.1899\n"]


# A random run whose transcript passes this many bytes is left out: the engine keeps its trace
# whole for the comparison (a ten-variable run with a tiny step writes 750 MB).
RANDOM_LIMIT = 16 << 20


def native_views(view_dump, views):
    text = "".join("%r %r %r %d %d %r\n" % tuple(v) for v in views)
    out = subprocess.run([view_dump], input=text.encode(), capture_output=True, check=True).stdout
    return [[float(x) for x in line.split()] for line in out.decode().splitlines()]


def native_run(binary, text, limit):
    """The program's output, explanation and exit code; None when the output passed `limit`."""
    ran = hjtest.bounded_run(binary, text.encode("utf-8"), limit)
    return None if ran[2] is None else ran


def compare(text, native, engine):
    """None when they agree, else what differs."""
    out, err, code = native
    trace_at = out.find(FIRST_TRACE_LINE)
    shown = out[trace_at:] if trace_at >= 0 else b""
    if not engine["blocksAreTrace"]:
        return "the kept blocks' lines are not the trace"
    if engine["wrongTrials"]:
        return "trials %r" % engine["wrongTrials"]
    if engine["code"] == 0:
        if code != 0:
            return "the program ended %d, the engine finished" % code
        if "digest" in engine:
            if hashlib.sha256(shown).hexdigest() != engine["digest"]:
                return "trace and report differ (digest)"
            return None
        if shown != (engine["trace"] + engine["report"]).encode("utf-8"):
            return "trace and report differ"
        if engine["message"] or engine["explanation"]:
            return "a finished run has an error text"
        return None
    match = ERROR.search(out)
    if not match or int(match.group(1)) != engine["code"] or code != engine["code"]:
        return "the engine ended %d, the program %d with %r" % (engine["code"], code, out[-40:])
    if engine["message"] != "Runtime error %d" % engine["code"]:
        return "message %r" % engine["message"]
    if err != (engine["explanation"] + "\n").encode("utf-8"):
        return "explanation %r, the program's %r" % (engine["explanation"], err)
    if shown[: match.start() - trace_at if trace_at >= 0 else 0] != engine["trace"].encode("utf-8"):
        return "the trace before the error differs"
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--engine", required=True)
    parser.add_argument("--node", default="node")
    parser.add_argument("--view-dump", required=True)
    parser.add_argument("--views", type=int, default=200)
    parser.add_argument("--runs", type=int, default=2000)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--jobs", type=int, default=4)
    args = parser.parse_args()

    rng = random.Random(args.seed)
    # More random inputs than asked for, so that as many are left after the largest are left out.
    randoms = [hjtest.engine_input(rng) for _ in range(args.runs + args.runs // 10 + 20)]
    runs = [{"input": t, "digest": False, "limit": 1 << 30} for t in EXAMPLES] + \
        [{"input": t, "digest": True, "limit": 1 << 30} for t in LONG_RUNS] + \
        [{"input": t, "digest": False, "limit": RANDOM_LIMIT, "random": True} for t in randoms]
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        natives = list(pool.map(lambda r: native_run(args.binary, r["input"], r["limit"]), runs))
    left_out = sum(1 for n in natives if n is None)
    kept = [(r, n) for r, n in zip(runs, natives) if n is not None]
    fixed = [k for k in kept if not k[0].get("random")]
    random_kept = [k for k in kept if k[0].get("random")][: args.runs]
    if len(fixed) != len(EXAMPLES) + len(LONG_RUNS) or len(random_kept) < args.runs:
        print("too few runs to compare: %d random of %d" % (len(random_kept), args.runs))
        return 1
    runs, natives = zip(*(fixed + random_kept))
    views = hjtest.random_views(rng, args.views)
    view_runs = [{"view": v} for v in views]
    with tempfile.TemporaryDirectory() as folder:
        runs_path = os.path.join(folder, "runs.json")
        with open(runs_path, "w", encoding="utf-8") as f:
            json.dump(list(runs) + view_runs, f)
        script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "engine_runs.js")
        engine = subprocess.Popen([args.node, script, args.engine, runs_path],
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        engine_out, engine_errors = engine.communicate()
        engine_out = engine_out.decode("utf-8").splitlines()
        if engine.returncode != 0 or len(engine_out) != len(runs) + len(view_runs):
            # The last lines of node's message, without the module's source it quotes.
            for line in engine_errors.decode("utf-8", "replace").splitlines()[-8:]:
                print(line[:300])
            print("the engine's runs did not all end: %d of %d" % (len(engine_out), len(runs)))
            return 1
    failures = 0
    engine_views = [json.loads(line)["view"] for line in engine_out[len(runs):]]
    engine_out = engine_out[: len(runs)]
    natives_views = native_views(args.view_dump, views)
    if len(natives_views) != len(views) or min(len(v) for v in natives_views) < 6:
        print("the native build gave no geometry for some views")
        return 1
    for view, mine, native in zip(views, engine_views, natives_views):
        if mine != native:
            failures += 1
            print("view %r: the engine's geometry differs from the native build's" % view)
    codes = {}
    for run, native, line in zip(runs, natives, engine_out):
        result = json.loads(line)
        codes[result["code"]] = codes.get(result["code"], 0) + 1
        problem = compare(run["input"], native, result)
        if problem:
            failures += 1
            if failures <= 10:
                print("input %r: %s" % (run["input"], problem))
        if run["digest"]:
            print("long run: %d blocks, %d kept, %.0f ms in the engine"
                  % (result["totalBlocks"], result["kept"], result["ms"]))
    print("%d runs (%d examples, %d random) and %d views, ends %s, %d differ; %d random runs of "
          "more than %d bytes left out" % (len(runs), len(fixed), len(random_kept), len(views),
                                           dict(sorted(codes.items())), failures, left_out,
                                           RANDOM_LIMIT))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
