"""The search allocates nothing: a run of 100,000 evaluations makes exactly as many heap
allocations as a run of 55, as valgrind counts them.

    python3 search_allocations.py BINARY
"""

import re
import subprocess
import sys


def allocations(binary, text):
    done = subprocess.run(["valgrind", "--error-exitcode=9", binary], input=text.encode(),
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                          env={"LC_ALL": "C.UTF-8", "PATH": "/usr/bin:/bin"}, timeout=300)
    found = re.search(rb"total heap usage: ([\d,]+) allocs", done.stderr)
    if done.returncode != 0 or not found:
        sys.exit("valgrind run failed:\n" + done.stderr.decode(errors="replace"))
    return int(found.group(1).replace(b",", b""))


def main():
    binary = sys.argv[1]
    short = allocations(binary, "2\n3\n1\n3\n")
    long = allocations(binary, "2\n10000\n10000\n0.0001\n")
    print("allocations: %d in the short run, %d in the long run" % (short, long))
    return 0 if short == long else 1


if __name__ == "__main__":
    sys.exit(main())
