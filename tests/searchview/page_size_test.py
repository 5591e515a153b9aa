"""The page stays small enough to mail and to open from a USB stick: the page without a run and
the page of each long run, the 11-million-line one included, are at most 300 KB (300,000 bytes).

    python3 page_size_test.py --binary HJSEARCH --blank HJSEARCH.html
"""

import argparse
import os
import subprocess
import sys
import tempfile

LIMIT = 300_000

# The example, an overflow, and the long runs (the second writes 11 million trace lines).
RUNS = [
    ("2; 5, 5; 2", "2\n5\n5\n2\n"),
    ("2; 5E18, 0; 1E19", "2\n5E18\n0\n1E19\n"),
    ("2; 53, 83; 13.1899", "2\n53\n83\n13.1899\n"),
    ("2; 1e5, 1e5; 1e-5", "2\n100000\n100000\n0.00001\n"),
    ("10; 20000, 20000, 1 x8; 0.001", "10\n20000\n20000\n" + "1\n" * 8 + "0.001\n"),
]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--blank", required=True)
    args = parser.parse_args()
    failures = []
    sizes = [("the page without a run", os.path.getsize(args.blank))]
    with tempfile.TemporaryDirectory() as scratch:
        for name, typed in RUNS:
            page = os.path.join(scratch, "run.html")
            subprocess.run([args.binary, "--html", page], input=typed.encode(),
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
            if not os.path.exists(page):
                failures.append("%s: no page written" % name)
                continue
            sizes.append((name, os.path.getsize(page)))
            os.unlink(page)
    for name, size in sizes:
        print("%s: %d bytes" % (name, size))
        if size > LIMIT:
            failures.append("%s: %d bytes, over %d" % (name, size, LIMIT))
    for f in failures:
        print("FAIL", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
