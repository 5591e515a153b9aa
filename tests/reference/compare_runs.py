"""Runs hjsearch on many random inputs and compares each transcript with the model's, byte for
byte (the digits of the failure place apart) and the exit code.

    python3 compare_runs.py --binary PATH [--runs N] [--seed S] [--jobs J]
"""

import argparse
import concurrent.futures
import functools
import os
import random
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import run_model  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import hjtest  # noqa: E402

PLACE = re.compile(rb"at [0-9A-F]{4}:[0-9A-F]{4}\.\r\n$")


def program_run(binary, data, limit):
    """The program's transcript and exit code. A program that writes more than `limit` bytes (it
    took the input otherwise than the model did, into a run the model would not make) is ended
    there, and its exit code shows as -1."""
    output, _, code = hjtest.bounded_run(binary, data, limit)
    return PLACE.sub(b"at ????:????.\r\n", output), -1 if code is None else code


def compare(binary, data):
    try:
        expected = run_model.run(data, evaluation_limit=20000)
    except run_model.TooLong:
        return data, None, None
    got = program_run(binary, data, limit=len(expected[0]) + 4096)
    return data, expected, got


def first_difference(a, b):
    for i, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return i
    return min(len(a), len(b))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--runs", type=int, default=300)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    inputs = [hjtest.make_input(rng) for _ in range(args.runs)]
    failures = 0
    codes = {}
    with concurrent.futures.ProcessPoolExecutor(max_workers=args.jobs) as pool:
        for data, expected, got in pool.map(functools.partial(compare, args.binary), inputs,
                                            chunksize=8):
            if expected is None:
                codes["too long, left out"] = codes.get("too long, left out", 0) + 1
                continue
            codes[expected[1]] = codes.get(expected[1], 0) + 1
            if expected != got:
                failures += 1
                if failures <= 3:
                    at = first_difference(expected[0], got[0])
                    print("input %r" % data)
                    print("  exit code: model %d, program %d" % (expected[1], got[1]))
                    print("  first difference at byte %d:" % at)
                    print("  model:   %r" % expected[0][max(0, at - 80):at + 80])
                    print("  program: %r" % got[0][max(0, at - 80):at + 80])
    print("exit codes of the runs: %s" % codes)
    compared = args.runs - codes.get("too long, left out", 0)
    print("%d passed, %d failed" % (compared - failures, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
