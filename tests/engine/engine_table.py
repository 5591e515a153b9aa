"""The engine's table (the module the page embeds, run under node) against the program's --csv:
for finished runs, runs that end with error 205 and a run whose table passes a write block, the
bytes are the same; a refused input makes no table in either; a run stopped after K blocks has
the header and the first K rows of the whole run's table.

    python3 engine_table.py --binary HJSEARCH --engine hjengine.js [--node NODE]
"""

import argparse
import base64
import json
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import hjtest  # noqa: E402

RUNS = [
    # Finished: the manual's examples, one variable, three, ten, a negative step, a tiny one.
    ("2\n5\n5\n2\n", 0), ("2\n3\n1\n3\n", 0), ("1\n6\n2\n", 0), ("3\n2.37130\n18\n-4\n7.3\n", 0),
    ("10\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n1\n", 0), ("2\n5\n5\n-2\n", 0), ("2\n0\n0\n4\n", 0),
    ("3\n10\n10\n10\n0.01\n", 0),
    # Overflows: the blocks up to them.
    ("2\n1E19\n5\n2\n", 205), ("2\n5\n5\n1.7E38\n", 205), ("2\n-1.7E38\n-1.7E38\n1E38\n", 205),
    ("10\n3\n1.000001\n" + "8.6E37\n" * 8 + "1E18\n", 205),
    # Refused: the search never starts.
    ("2\n5\n", 106), ("x\n", 106), ("11\n", 201),
]
STOPS = [("2\n5\n5\n2\n", 0), ("2\n5\n5\n2\n", 1), ("2\n5\n5\n2\n", 20), ("1\n6\n2\n", 3)]
# The long run stopped where its table passes a megabyte, so that the writer's block is written
# out on the way: against the first rows of the program's table, read from a FIFO.
LONG = ("2\n53\n83\n13.1899\n", 40000)


def native_table(binary, text, folder):
    path = os.path.join(folder, "table.csv")
    if os.path.exists(path):
        os.remove(path)
    env = {"PATH": "/usr/bin:/bin", "LC_ALL": "C.UTF-8"}
    run = subprocess.run([binary, "--csv", path], input=text.encode("utf-8"),
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env, timeout=300)
    if not os.path.exists(path):
        return run.returncode, None
    with open(path, "rb") as f:
        return run.returncode, f.read()


def native_rows(binary, text, rows):
    """The header and the first `rows` rows of the program's table, the run then ended."""
    return hjtest.table_head(binary, text.encode("utf-8"), rows)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--engine", required=True)
    parser.add_argument("--node", default="node")
    args = parser.parse_args()
    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "engine_table.js")
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        runs = [{"input": text, "stopAt": -1} for text, _ in RUNS]
        runs += [{"input": text, "stopAt": stop} for text, stop in STOPS + [LONG]]
        runs_path = os.path.join(folder, "runs.json")
        with open(runs_path, "w") as f:
            json.dump(runs, f)
        out = subprocess.run([args.node, script, args.engine, runs_path], capture_output=True,
                             check=True, timeout=300).stdout.decode().splitlines()
        results = [json.loads(line) for line in out]
        if results[-1] != {"unasked": ""}:
            failures.append(f"a run without the table asked made one: {results[-1]}")
        engine = [(r["code"], base64.b64decode(r["table"])) for r in results[:-1]]
        for (text, error), (code, table) in zip(RUNS, engine):
            exit_code, native = native_table(args.binary, text, folder)
            if code != error:
                failures.append(f"{text!r}: the engine ended with {code}, not {error}")
            if native is None:
                if table != b"":
                    failures.append(f"{text!r}: no table from the program, one from the engine")
                continue
            if error == 0 and exit_code != 0:
                failures.append(f"{text!r}: the program exited with {exit_code}")
            if table != native:
                at = next((i for i, (a, b) in enumerate(zip(table, native)) if a != b),
                          min(len(table), len(native)))
                failures.append(f"{text!r}: the tables differ from byte {at} "
                                f"(engine {len(table)} bytes, program {len(native)}): "
                                f"{table[at - 40:at + 40]!r} / {native[at - 40:at + 40]!r}")
        whole = {text: native_table(args.binary, text, folder)[1] for text, _ in STOPS}
        for (text, stop), (code, table) in zip(STOPS, engine[len(RUNS):-1]):
            rows = whole[text].split(b"\n")
            expected = b"\n".join(rows[: 1 + stop]) + b"\n"
            if code != -1 or table != expected:
                failures.append(f"{text!r} stopped after {stop}: code {code}, "
                                f"{len(table)} bytes against {len(expected)}")
        code, big = engine[-1]
        if len(big) <= 1 << 20:
            failures.append(f"the long table is only {len(big)} bytes: no block written on the way")
        if code != -1 or big != native_rows(args.binary, LONG[0], LONG[1]):
            failures.append(f"the long run stopped after {LONG[1]} blocks: code {code}, "
                            "its table is not the program's first rows")
    for failure in failures:
        print(failure)
    print(f"{len(RUNS) + len(STOPS) + 1} runs, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
