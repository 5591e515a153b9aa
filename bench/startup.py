"""Times the program's start: from its spawn to its exit at the end of the input, beside /bin/true.

    python3 bench/startup.py --binary build/release/app/hjsearch [--runs 400]

With standard input /dev/null the program starts, writes its title and first prompt, finds the
end of the input at the first read and exits; that is the start-up a user waits through. Each
round spawns the program and /bin/true once, in alternating order, so that a change of the
machine's load falls on both alike. It prints the median and quartiles of each and the ratio of
the medians, and exits 1 when the ratio exceeds --limit (2 unless told).
"""

import argparse
import os
import statistics
import sys
import time


def spawn_time(argv, devnull):
    """Wall nanoseconds from the spawn of argv to its reaping, all three streams /dev/null."""
    actions = [
        (os.POSIX_SPAWN_DUP2, devnull, 0),
        (os.POSIX_SPAWN_DUP2, devnull, 1),
        (os.POSIX_SPAWN_DUP2, devnull, 2),
    ]
    start = time.perf_counter_ns()
    pid = os.posix_spawn(argv[0], argv, {"LC_ALL": "C.UTF-8", "PATH": "/usr/bin:/bin"},
                         file_actions=actions)
    os.waitpid(pid, 0)
    return time.perf_counter_ns() - start


def summary(name, samples):
    q = statistics.quantiles(samples, n=4)
    print(f"{name:>10}: median {statistics.median(samples) / 1000:8.1f} us"
          f"   quartiles {q[0] / 1000:8.1f} .. {q[2] / 1000:8.1f} us")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", required=True)
    parser.add_argument("--reference", default="/bin/true")
    parser.add_argument("--runs", type=int, default=400)
    parser.add_argument("--limit", type=float, default=2.0)
    args = parser.parse_args()
    if args.runs < 200:
        parser.error("at least 200 runs of each are needed for a steady median")

    devnull = os.open(os.devnull, os.O_RDWR)
    program, reference = [], []
    for warm in range(20):  # page cache and dynamic loader caches
        spawn_time([args.binary], devnull)
        spawn_time([args.reference], devnull)
    for i in range(args.runs):
        pair = [(program, args.binary), (reference, args.reference)]
        if i % 2:
            pair.reverse()
        for samples, binary in pair:
            samples.append(spawn_time([binary], devnull))

    summary("hjsearch", program)
    summary(os.path.basename(args.reference), reference)
    ratio = statistics.median(program) / statistics.median(reference)
    print(f"ratio of the medians: {ratio:.2f} (limit {args.limit:.2f})")
    return 0 if ratio <= args.limit else 1


if __name__ == "__main__":
    sys.exit(main())
