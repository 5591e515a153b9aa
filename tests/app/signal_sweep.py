"""Lands SIGTERM, SIGHUP and SIGINT across the start-up and the first milliseconds of the search of
runs that write all three files, then SIGKILL at random moments, and checks what each run leaves.

    python3 signal_sweep.py --binary PATH [--runs N] [--kill-runs K] [--max-delay-ms M] [--seed S]

Every run writes --html, --svg and --csv into a folder of its own; in half of the runs the three
targets exist beforehand. After each run:
- no temporary file is left in the folder;
- a run the signal ended exits 255, or it died by the signal before it could set a handler, and
  then it made nothing;
- SIGTERM and SIGHUP: the page and the picture are as they were (absent or old); the table is as
  it was or holds whole rows;
- SIGINT: either every target is as it was (the run ended before the search), or all three are
  complete, the page holds as many blocks as the table has rows and the picture is whole;
- SIGKILL: every target is as it was or complete; a temporary file a killed run left in the
  short moment a file is named is removed by the next run that writes the same target.
Prints a count of the outcomes; exits 1 on the first run that breaks a rule.
"""

import argparse
import os
import random
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import hjtest  # noqa: E402

LONG_RUN = b"2\n53\n83\n13.1899\n"
SHORT_RUN = b"2\n5\n5\n2\n"
TARGETS = ("run.html", "run.svg", "run.csv")
OLD = b"old contents\n"
SIGNALS = (signal.SIGTERM, signal.SIGHUP, signal.SIGINT)


class Broken(Exception):
    pass


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return None


def temporaries(folder):
    return sorted(n for n in os.listdir(folder) if n.startswith("."))


def untouched(data, existed):
    return data == (OLD if existed else None)


def prepare(folder, existing):
    for name in TARGETS:
        path = os.path.join(folder, name)
        if os.path.exists(path):
            os.unlink(path)
        if existing:
            with open(path, "wb") as f:
                f.write(OLD)


def launch(binary, folder, data):
    child = subprocess.Popen(
        [binary, "--html", "run.html", "--svg", "run.svg", "--csv", "run.csv"], cwd=folder,
        stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
        env={"LC_ALL": "C.UTF-8", "PATH": "/usr/bin:/bin"})
    child.stdin.write(data)
    child.stdin.close()
    return child


def check_signalled(folder, existing, sig, code, errors):
    """The rules for a run ended by SIGTERM, SIGHUP or SIGINT; the phase it ended in."""
    left = temporaries(folder)
    if left:
        raise Broken("temporary files left: %s" % left)
    files = {name: read(os.path.join(folder, name)) for name in TARGETS}
    all_untouched = all(untouched(files[n], existing) for n in TARGETS)
    if code == -sig:
        if not all_untouched:
            raise Broken("killed by the signal's default action after making files")
        return "default action"
    if code != 255:
        raise Broken("exit %d, standard error %r" % (code, errors))
    if sig == signal.SIGINT:
        if all_untouched:
            return "before the search"
        rows = hjtest.table_rows(files["run.csv"] or b"")
        total = hjtest.page_total(files["run.html"] or b"")
        if rows is None or total is None or not hjtest.picture_whole(files["run.svg"] or b""):
            raise Broken("Ctrl-C left an incomplete file")
        if rows != total:
            raise Broken("the table has %d rows, the page %d blocks" % (rows, total))
        return "in the search"
    for name in ("run.html", "run.svg"):
        if not untouched(files[name], existing):
            raise Broken("%s changed by a terminating signal" % name)
    if untouched(files["run.csv"], existing):
        return "before the search"
    if hjtest.table_rows(files["run.csv"]) is None:
        raise Broken("the table holds a part of a row")
    return "in the search"


def check_killed(binary, folder, existing):
    """The rules for a run ended by SIGKILL; whether it left a temporary for the next run."""
    files = {name: read(os.path.join(folder, name)) for name in TARGETS}
    for name, data in files.items():
        if untouched(data, existing):
            continue
        complete = {"run.html": lambda d: hjtest.page_total(d) is not None,
                    "run.svg": hjtest.picture_whole,
                    "run.csv": lambda d: hjtest.table_rows(d) is not None}[name]
        if not complete(data):
            raise Broken("%s neither as it was nor complete after SIGKILL" % name)
    left = temporaries(folder)
    if not left:
        return "nothing left"
    # The next run that writes the same targets removes what no live run holds.
    later = subprocess.run([binary, "--html", "run.html", "--svg", "run.svg", "--csv", "run.csv"],
                           cwd=folder, input=SHORT_RUN, stdout=subprocess.DEVNULL,
                           env={"LC_ALL": "C.UTF-8", "PATH": "/usr/bin:/bin"}, check=False)
    if later.returncode != 0 or temporaries(folder):
        raise Broken("a later run left %s (exit %d)" % (temporaries(folder), later.returncode))
    return "left one, the next run removed it"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--runs", type=int, default=1200)
    parser.add_argument("--kill-runs", type=int, default=60)
    parser.add_argument("--max-delay-ms", type=float, default=10.0)
    parser.add_argument("--kill-max-delay-ms", type=float, default=400.0)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    args.binary = os.path.abspath(args.binary)
    rng = random.Random(args.seed)
    outcomes = {}
    with tempfile.TemporaryDirectory() as folder:
        for run in range(args.runs + args.kill_runs):
            killing = run >= args.runs
            sig = signal.SIGKILL if killing else SIGNALS[run % 3]
            existing = rng.random() < 0.5
            prepare(folder, existing)
            limit = args.kill_max_delay_ms if killing else args.max_delay_ms
            delay = rng.uniform(0, limit) / 1000
            # Some killed runs are short ones that may be in their last steps.
            data = SHORT_RUN if killing and rng.random() < 0.3 else LONG_RUN
            child = launch(args.binary, folder, data)
            time.sleep(delay)
            child.send_signal(sig)
            errors = child.stderr.read()
            code = child.wait(timeout=120)
            try:
                if killing:
                    if code not in (-signal.SIGKILL, 0):
                        raise Broken("exit %d after SIGKILL" % code)
                    phase = check_killed(args.binary, folder, existing)
                else:
                    phase = check_signalled(folder, existing, sig, code, errors)
            except Broken as broken:
                print("run %d, %s after %.2f ms, targets %s: %s" % (
                    run, signal.Signals(sig).name, delay * 1000,
                    "existing" if existing else "new", broken))
                return 1
            key = (signal.Signals(sig).name, phase)
            outcomes[key] = outcomes.get(key, 0) + 1
    for (name, phase), count in sorted(outcomes.items()):
        print("%-8s %-36s %5d" % (name, phase, count))
    print("%d runs, every one as it should be" % (args.runs + args.kill_runs))
    return 0


if __name__ == "__main__":
    sys.exit(main())
