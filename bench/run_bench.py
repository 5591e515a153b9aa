"""Times whole runs of hjsearch on long searches.

    python3 bench/run_bench.py --binary build/bench/app/hjsearch [--repeat 3] [--long]

For each input it runs the program with the output to a file and to /dev/null and prints the best
wall time of the repeats, the trace lines per second, the evaluation count and the peak resident
memory, which must not grow with the length of the run.
"""

import argparse
import os
import subprocess
import tempfile
import time

# Start point and step of searches of growing length.
RUNS = [
    ("start (1e4, 1e4), step 1e-4", "2\n10000\n10000\n0.0001\n"),
    ("start (2.3713, 18), step 7.3", "2\n2.37130\n18\n7.3\n"),
    ("start (53, 83), step 13.1899", "2\n53\n83\n13.1899\n"),
]
LONG_RUNS = [
    ("start (2.937, 41.33), step 14.76", "2\n2.937\n41.33\n14.76\n"),
]


GNU_TIME = "/usr/bin/time"


def one_run(binary, data, out_path):
    """Wall seconds and peak resident KiB of one run with its output to out_path.

    The peak comes from GNU time where it is installed: a child's own rusage would also count the
    memory of this interpreter, from which it was forked.
    """
    command = [binary]
    if os.path.exists(GNU_TIME):
        command = [GNU_TIME, "-f", "%M"] + command
    with open(out_path, "wb") as out, tempfile.TemporaryFile() as err:
        start = time.perf_counter()
        child = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=out, stderr=err,
                                 env={"LC_ALL": "C.UTF-8", "PATH": "/usr/bin:/bin"})
        child.stdin.write(data)
        child.stdin.close()
        _, status, usage = os.wait4(child.pid, 0)
        seconds = time.perf_counter() - start
        err.seek(0)
        report = err.read().split()
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit("exit code %d" % os.waitstatus_to_exitcode(status))
    peak = int(report[-1]) if command[0] == GNU_TIME else usage.ru_maxrss
    return seconds, peak


def count_lines(path):
    """The number of lines of a file and its last line, read in blocks."""
    lines, tail = 0, b""
    with open(path, "rb") as f:
        while block := f.read(1 << 20):
            lines += block.count(b"\n")
            tail = (tail + block)[-200:]
    return lines, tail.rstrip(b"\n").rsplit(b"\n", 1)[-1]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--long", action="store_true", help="also the runs of 100 million lines")
    args = parser.parse_args()
    runs = RUNS + (LONG_RUNS if args.long else [])
    print("%-34s %12s %12s %10s %10s %14s %9s" % ("search", "lines", "evaluations", "file s",
                                                  "null s", "lines/s", "peak KiB"))
    with tempfile.TemporaryDirectory() as scratch:
        transcript = os.path.join(scratch, "transcript.txt")
        for name, text in runs:
            data = text.encode()
            to_file = min(one_run(args.binary, data, transcript)[0] for _ in range(args.repeat))
            lines, last = count_lines(transcript)
            evaluations = last.rsplit(b" ", 1)[-1].strip().decode()
            timings = [one_run(args.binary, data, os.devnull) for _ in range(args.repeat)]
            to_null = min(t for t, _ in timings)
            peak = max(p for _, p in timings)
            print("%-34s %12d %12s %10.3f %10.3f %14.0f %9d" % (name, lines, evaluations, to_file,
                                                                to_null, lines / to_null, peak))


if __name__ == "__main__":
    main()
