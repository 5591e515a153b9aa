"""Times whole long runs of hjsearch before and after a change, side by side in one run.

    python3 bench/run_bench.py --before REV [--after BINARY | --pgo] [--repeat 5] [--cpu N] [--no-charsets]
    python3 bench/run_bench.py --levers REV REV... [--repeat 5] [--cpu N]

It builds, in a scratch folder inside this tree's build/ folder:
  - "before": the program at git revision REV, exported with git archive and built with the
    bench preset;
  - "after": this tree's program, built with the bench preset (with --pgo, with profile-guided
    optimisation by cmake/pgo_build.sh), or the binary given by --after;
  - "double": bench/double_port.cpp, the same search in double with printf("%.3f").
Then it runs every variant over the long searches in alternating rounds (before, after, double,
cat, before, after, ...), so that a change in the machine's load falls on all of them alike, and
prints the median of the rounds for each figure:
  - time per trace line, to a file on the build tree's file system and to /dev/null, and each
    program against the double port (lower is faster);
  - each program against cat of the same bytes, to a file and to /dev/null;
  - KOI8-R and CP1251 against UTF-8 (ru_RU locales made with localedef), to /dev/null.
It checks that before and after wrote the same bytes. --cpu pins every run to one core with
taskset, which steadies the figures on a loaded machine.

With --levers it builds each of the revisions given, runs them in alternating rounds over the
long searches with the output to a file, and prints each one's CPU time per trace line and its
gain over the revision before it: the gain of each change on its own. CPU time leaves out the
waits for a core that other work on the machine causes.
"""

import argparse
import filecmp
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)

# The long searches: (name, input).
RUNS = [
    ("2; 53, 83; 13.1899", "2\n53\n83\n13.1899\n"),
    ("2; 1e5, 1e5; 1e-5", "2\n100000\n100000\n0.00001\n"),
    ("10; 20000, 20000, 1 x8; 0.001", "10\n20000\n20000\n" + "1\n" * 8 + "0.001\n"),
]
CHARSETS = ["UTF-8", "KOI8-R", "CP1251"]
GNU_TIME = "/usr/bin/time"


def log(text):
    print(text, file=sys.stderr, flush=True)


def build_preset(source):
    """Configures and builds the program of `source` with the bench preset; returns the binary."""
    quiet = {"stdout": subprocess.DEVNULL}
    subprocess.run(["cmake", "--preset", "bench"], cwd=source, check=True, **quiet)
    subprocess.run(["cmake", "--build", "--preset", "bench", "--target", "hjsearch"], cwd=source,
                   check=True, **quiet)
    return os.path.join(source, "build", "bench", "app", "hjsearch")


def build_pgo(source):
    """Builds the program of `source` with profile-guided optimisation; returns the binary."""
    build = os.path.join(source, "build", "bench-pgo")
    subprocess.run([os.path.join(source, "cmake", "pgo_build.sh"), build,
                    "-DCMAKE_BUILD_TYPE=Release", "-DHJ_TESTS=OFF", "-DHJ_WERROR=ON"],
                   cwd=source, check=True, stdout=subprocess.DEVNULL)
    return os.path.join(build, "app", "hjsearch")


def build_revision(revision, scratch, name="before"):
    tree = os.path.join(scratch, name)
    os.makedirs(tree)
    archive = subprocess.run(["git", "-C", SOURCE, "archive", revision], check=True,
                             stdout=subprocess.PIPE).stdout
    subprocess.run(["tar", "-x", "-C", tree], input=archive, check=True)
    return build_preset(tree)


def build_double_port(scratch):
    binary = os.path.join(scratch, "double_port")
    compiler = os.environ.get("CXX", "c++")
    subprocess.run([compiler, "-O2", "-std=c++20", "-o", binary,
                    os.path.join(HERE, "double_port.cpp")], check=True)
    return binary


def make_locales(scratch):
    """LOCPATH and the locale names that localedef could build, by character set."""
    path = os.path.join(scratch, "locales")
    os.makedirs(path)
    made = {}
    for charset in CHARSETS:
        name = "ru_RU." + charset
        subprocess.run(["localedef", "-c", "-f", charset, "-i", "ru_RU", os.path.join(path, name)],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if os.path.exists(os.path.join(path, name, "LC_CTYPE")):
            made[charset] = name
    return path, made


class Runner:
    def __init__(self, cpu):
        self.prefix = ["taskset", "-c", str(cpu)] if cpu is not None else []

    def time(self, command, data, out_path, env=None, peak=False, cpu=False):
        """Wall seconds (and peak resident KiB with `peak`) of one run writing to out_path; with
        `cpu`, the child's user and system seconds instead of the wall time."""
        command = self.prefix + command
        if peak and os.path.exists(GNU_TIME):
            command = [GNU_TIME, "-f", "%M"] + command
        environment = {"LC_ALL": "C.UTF-8", "PATH": "/usr/bin:/bin"}
        environment.update(env or {})
        with open(out_path, "wb") as out, tempfile.TemporaryFile() as err:
            start = time.perf_counter()
            child = subprocess.Popen(command, stdin=subprocess.PIPE if data is not None else None,
                                     stdout=out, stderr=err, env=environment)
            if data is not None:
                child.stdin.write(data)
                child.stdin.close()
            _, status, usage = os.wait4(child.pid, 0)
            seconds = time.perf_counter() - start
            err.seek(0)
            report = err.read().split()
        if os.waitstatus_to_exitcode(status) != 0:
            raise SystemExit("%s: exit code %d" % (command, os.waitstatus_to_exitcode(status)))
        if cpu:
            seconds = usage.ru_utime + usage.ru_stime
        if not peak:
            return seconds
        return seconds, int(report[-1]) if command[0] == GNU_TIME else usage.ru_maxrss


def count_lines(path):
    lines = 0
    with open(path, "rb") as f:
        while block := f.read(1 << 20):
            lines += block.count(b"\n")
    return lines


def median(values):
    return statistics.median(values)


def subject(revision):
    return subprocess.run(["git", "-C", SOURCE, "log", "-1", "--format=%h %s", revision],
                          check=True, stdout=subprocess.PIPE, text=True).stdout.strip()


def measure_levers(revisions, runner, repeat, scratch):
    programs = []
    for index, revision in enumerate(revisions):
        log("building %s ..." % revision)
        programs.append(build_revision(revision, scratch, "rev%d" % index))
    out = os.path.join(scratch, "out.txt")
    per_line = {}  # (index, run name) -> median ns per line
    for name, text in RUNS:
        log("timing %s ..." % name)
        data = text.encode()
        times = [[] for _ in programs]
        lines = None
        for _ in range(repeat):
            for index, program in enumerate(programs):
                times[index].append(runner.time([program], data, out, cpu=True))
                if lines is None:
                    lines = count_lines(out)
        for index in range(len(programs)):
            per_line[(index, name)] = median(times[index]) / lines * 1e9
    print("CPU ns (user + system) per trace line to a file, median of %d alternating rounds; "
          "gain over the line above" % repeat)
    for index, revision in enumerate(revisions):
        cells = []
        for name, _ in RUNS:
            ns = per_line[(index, name)]
            gain = per_line[(index - 1, name)] / ns if index > 0 else 1.0
            cells.append("%7.1f %5.2fx" % (ns, gain))
        print("%-60.60s %s" % (subject(revision), "  ".join(cells)))
    print("%-60s %s" % ("runs:", "  ".join("%-13.13s" % name for name, _ in RUNS)))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--before", help="git revision of the 'before' program")
    parser.add_argument("--levers", nargs="+", metavar="REV", help="revisions to compare in turn")
    parser.add_argument("--after", help="the 'after' binary (default: build this tree)")
    parser.add_argument("--repeat", type=int, default=5, help="rounds; each figure is a median")
    parser.add_argument("--cpu", type=int, help="pin every run to this core")
    parser.add_argument("--no-charsets", action="store_true")
    parser.add_argument("--pgo", action="store_true",
                        help="build 'after' with profile-guided optimisation (cmake/pgo_build.sh)")
    args = parser.parse_args()
    if args.repeat < 1:
        parser.error("--repeat must be at least 1")
    if not args.levers and not args.before:
        parser.error("give --before or --levers")

    build = os.path.join(SOURCE, "build")
    os.makedirs(build, exist_ok=True)
    with tempfile.TemporaryDirectory(dir=build, prefix="run_bench-") as scratch:
        if args.levers:
            measure_levers(args.levers, Runner(args.cpu), args.repeat, scratch)
            return
        log("building the program at %s ..." % args.before)
        programs = {"before": build_revision(args.before, scratch)}
        log("building this tree ...")
        programs["after"] = args.after or (build_pgo(SOURCE) if args.pgo else build_preset(SOURCE))
        double = build_double_port(scratch)
        locpath, locales = make_locales(scratch) if not args.no_charsets else (None, {})
        runner = Runner(args.cpu)
        outputs = {v: os.path.join(scratch, v + ".txt") for v in ("before", "after", "double")}
        copy = os.path.join(scratch, "cat.txt")

        for name, text in RUNS:
            data = text.encode()
            log("timing %s ..." % name)
            # times[(variant, sink)] over the rounds; variants are before, after, double, cat.
            times = {}
            peaks = []

            def add(key, seconds):
                times.setdefault(key, []).append(seconds)

            for _ in range(args.repeat):
                for variant in ("before", "after"):
                    add((variant, "file"), runner.time([programs[variant]], data, outputs[variant]))
                    seconds, peak = runner.time([programs[variant]], data, os.devnull, peak=True)
                    add((variant, "null"), seconds)
                    if variant == "after":
                        peaks.append(peak)
                add(("double", "file"), runner.time([double], data, outputs["double"]))
                add(("double", "null"), runner.time([double], data, os.devnull))
                add(("cat", "file"), runner.time(["cat", outputs["after"]], None, copy))
                add(("cat", "null"), runner.time(["cat", outputs["after"]], None, os.devnull))
                for charset, locale in locales.items():
                    env = {"LOCPATH": locpath, "LC_ALL": locale}
                    for variant in ("before", "after"):
                        add((variant, charset), runner.time([programs[variant]], data, os.devnull,
                                                            env))

            same = filecmp.cmp(outputs["before"], outputs["after"], shallow=False)
            lines = {v: count_lines(outputs[v]) for v in outputs}
            size = os.path.getsize(outputs["after"])
            m = {key: median(values) for key, values in times.items()}
            print()
            print("== %s: %d lines, %.1f MB; double port %d lines; before and after %s; "
                  "peak %d KiB" % (name, lines["after"], size / 1e6, lines["double"],
                                   "identical" if same else "DIFFER", max(peaks)))
            print("%-10s %12s %12s %12s %12s %10s %10s" % (
                "", "file s", "null s", "ns/line f", "ns/line n", "/double f", "/double n"))
            for variant in ("before", "after", "double"):
                per = {s: m[(variant, s)] / lines[variant] * 1e9 for s in ("file", "null")}
                port = {s: m[("double", s)] / lines["double"] * 1e9 for s in ("file", "null")}
                print("%-10s %12.3f %12.3f %12.1f %12.1f %10.2f %10.2f" % (
                    variant, m[(variant, "file")], m[(variant, "null")], per["file"],
                    per["null"], per["file"] / port["file"], per["null"] / port["null"]))
            print("%-10s %12.3f %12.3f" % ("cat", m[("cat", "file")], m[("cat", "null")]))
            for sink in ("file", "null"):
                print("vs cat to %-4s    before %6.1fx   after %6.1fx" % (
                    sink, m[("before", sink)] / m[("cat", sink)],
                    m[("after", sink)] / m[("cat", sink)]))
            if "UTF-8" in locales:
                for charset in locales:
                    if charset == "UTF-8":
                        continue
                    print("%-6s vs UTF-8    before %6.2fx   after %6.2fx" % (
                        charset, m[("before", charset)] / m[("before", "UTF-8")],
                        m[("after", charset)] / m[("after", "UTF-8")]))
            print("after vs before   file %5.2fx faster   null %5.2fx faster" % (
                m[("before", "file")] / m[("after", "file")],
                m[("before", "null")] / m[("after", "null")]))
            sys.stdout.flush()
        shutil.rmtree(os.path.join(scratch, "before"), ignore_errors=True)


if __name__ == "__main__":
    main()
