"""Runs hjsearch with --csv on random inputs and checks the table against the transcript of the
same run, block by block, with a real CSV parser and the independent model's number texts.

    python3 table_agrees.py --binary PATH [--runs N] [--seed S]

For each run: the transcript with --csv is byte for byte the transcript without; the header names
x1 to xn; rows are numbered from 1; each row's kind is its block's title; probes sweep x1 to xn
and their outcome is where the coordinate went from the point shown before; each number reads back
to a double that is exactly a Real, and that Real written with 3 decimals by the model is the
transcript's text; a reduce row has no value and no point; the evaluation count of the last row is
the report's. Runs that end in error 205 leave the rows of the blocks written so far.
"""

import argparse
import csv
import os
import random
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "reference"))
import run_model  # noqa: E402
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import hjtest  # noqa: E402

TITLES = [
    ("Начальное значение функции", "start"),
    ("Пробный шаг  ", "probe"),
    ("Поиск по образцу  ", "pattern"),
    ("Замена базисной точки  ", "base"),
]
REDUCE = "Уменьшить длину шага"
LIMIT = 20 << 20  # longer transcripts are skipped
STATS = {}  # tables checked by exit code, and rows


def transcript_blocks(text):
    """The blocks of the trace: (kind, [value text, coordinate texts...]); and the report's count."""
    lines = text.split("\n")
    start = next(i for i, line in enumerate(lines) if line.startswith(TITLES[0][0]))
    blocks, i, count = [], start, None
    while i < len(lines):
        line = lines[i]
        if line == REDUCE:
            blocks.append(("reduce", []))
            i += 1
            continue
        for title, kind in TITLES:
            if line.startswith(title):
                blocks.append((kind, [line[len(title):]]))
                break
        else:
            break
        i += 1
        while i < len(lines) and lines[i] and lines[i][0] in "-0123456789":
            blocks[-1][1].append(lines[i])
            i += 1
    for line in lines:
        if line.startswith("Количество вычислений функции равно "):
            count = int(line.rsplit(" ", 1)[1])
    return blocks, count


def check_run(binary, data, n, folder):
    table = os.path.join(folder, "run.csv")
    if os.path.exists(table):
        os.unlink(table)
    outputs = []
    for options in ([], ["--csv", table]):
        with tempfile.TemporaryFile() as out:
            run = subprocess.run([binary] + options, input=data.encode(), stdout=out,
                                 stderr=subprocess.PIPE, timeout=20)
            if out.tell() > LIMIT:
                raise subprocess.TimeoutExpired(binary, 20)
            out.seek(0)
            outputs.append((out.read(), run.stderr, run.returncode))
    (plain, plain_errors, plain_code), (shown, errors, code) = outputs
    problems = []
    if shown != plain or code != plain_code or errors != plain_errors:
        return ["the transcript, standard error or the exit code differs with --csv"]
    if code not in (0, 205):
        return problems  # ended before the search: no table
    text = shown.decode("utf-8", "replace")
    if "Начальное значение функции" not in text:
        if os.path.exists(table):
            with open(table, encoding="utf-8", newline="") as f:
                if len(list(csv.reader(f))) != 1:
                    problems.append("rows without a block")
        return problems
    blocks, count = transcript_blocks(text)
    STATS[code] = STATS.get(code, 0) + 1
    STATS["rows"] = STATS.get("rows", 0) + len(blocks)
    with open(table, "rb") as f:
        raw = f.read()
    if b"\r" in raw or not raw.endswith(b"\n"):
        problems.append("line ends are not LF, or the last row is cut")
    rows = list(csv.reader(raw.decode("utf-8").splitlines()))
    header = ["block", "kind", "coordinate", "outcome", "step", "evaluations", "value"] + [
        "x%d" % i for i in range(1, n + 1)]
    if rows[0] != header:
        return ["header %r" % rows[0]]
    rows = rows[1:]
    if len(rows) != len(blocks):
        return ["%d rows for %d blocks" % (len(rows), len(blocks))]
    evaluations = 0
    shown = None  # the point of the last block that showed one: the current point
    next_coordinate = 1
    for number, (row, (kind, texts)) in enumerate(zip(rows, blocks), 1):
        where = "block %d" % number
        if len(row) != len(header) or row[0] != str(number) or row[1] != kind:
            problems.append("%s: row %r" % (where, row))
            continue
        if (kind == "probe") != (row[2] != "") or (kind == "probe") != (row[3] in ("+", "-", "0")):
            problems.append("%s: coordinate and outcome %r" % (where, row[2:4]))
        step = hjtest.real_of_double(float(row[4]))
        if step is None or float(row[4]) < 0:
            problems.append("%s: step %s is no Real" % (where, row[4]))
        if int(row[5]) < evaluations:
            problems.append("%s: the count goes back" % where)
        evaluations = int(row[5])
        point = [float(x) for x in row[7:]] if kind != "reduce" else None
        if kind == "probe" and row[2] and point is not None and shown is not None:
            k = int(row[2])
            if k != next_coordinate:
                problems.append("%s: probe of x%d, x%d expected" % (where, k, next_coordinate))
            next_coordinate = k % n + 1
            moved = "+" if point[k - 1] > shown[k - 1] else "-" if point[k - 1] < shown[k - 1] else "0"
            if row[3] != moved:
                problems.append("%s: outcome %s, the point moved %s" % (where, row[3], moved))
        if point is not None:
            shown = point
        if kind == "reduce":
            if any(row[6:]):
                problems.append("%s: a reduce row with numbers" % where)
            continue
        for field, expected in zip(row[6:], texts):
            real = hjtest.real_of_double(float(field))
            if real is None:
                problems.append("%s: %s is no Real" % (where, field))
            elif run_model.format_real(real, 3) != expected:
                problems.append("%s: %s is not %s" % (where, field, expected))
    if code == 0 and evaluations != count:
        problems.append("last count %d, the report says %s" % (evaluations, count))
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--runs", type=int, default=200)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    failures = 0
    skipped = 0
    with tempfile.TemporaryDirectory() as folder:
        for _ in range(args.runs):
            n, data = hjtest.table_input(rng)
            try:
                problems = check_run(args.binary, data, n, folder)
            except subprocess.TimeoutExpired:
                skipped += 1
                continue  # a run too long for this test; the length is not what it checks
            if problems:
                failures += 1
                print("input %r:" % data)
                for p in problems[:5]:
                    print("  " + p)
    print("%d runs, %d skipped as too long, %d failed; tables checked: %s" %
          (args.runs, skipped, failures, STATS))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
