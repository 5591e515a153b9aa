"""Times whole long runs of hjsearch before and after a change, side by side in one run.

    python3 bench/run_bench.py --before REV [--after BINARY | --pgo] [--repeat 5] [--cpu LIST] [--no-charsets]
    python3 bench/run_bench.py --levers REV REV... [--repeat 5] [--cpu LIST]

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
  - the CPU time (user + system, all of a program's threads) of the same runs;
  - the time of a run into a pipe that cat copies to a file;
  - each program against cat of the same bytes, to a file and to /dev/null;
  - KOI8-R and CP1251 against UTF-8 (ru_RU locales made with localedef), to /dev/null.
It checks that before and after wrote the same bytes. --cpu pins every run (and the cat of a
pipe) to the cores listed, as taskset -c takes them ("3" or "6,7"), which steadies the figures on
a loaded machine. One core leaves a program's second thread nothing to run on beside the first.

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
        self.prefix = ["taskset", "-c", cpu] if cpu is not None else []

    @staticmethod
    def environment(env):
        environment = {"LC_ALL": "C.UTF-8", "PATH": "/usr/bin:/bin"}
        environment.update(env or {})
        return environment

    def time(self, command, data, out_path, env=None, peak=False, cpu=False):
        """Wall seconds (and peak resident KiB with `peak`) of one run writing to out_path; with
        `cpu`, the child's user and system seconds instead of the wall time."""
        wall, used, top = self.measure(command, data, out_path, env, peak)
        seconds = used if cpu else wall
        return (seconds, top) if peak else seconds

    def measure(self, command, data, out_path, env=None, peak=False):
        """Wall seconds, CPU seconds (user + system) and peak resident KiB (or None without
        `peak`) of one run writing to out_path."""
        command = self.prefix + command
        if peak and os.path.exists(GNU_TIME):
            command = [GNU_TIME, "-f", "%M"] + command
        with open(out_path, "wb") as out, tempfile.TemporaryFile() as err:
            start = time.perf_counter()
            child = subprocess.Popen(command, stdin=subprocess.PIPE if data is not None else None,
                                     stdout=out, stderr=err, env=self.environment(env))
            if data is not None:
                child.stdin.write(data)
                child.stdin.close()
            _, status, usage = os.wait4(child.pid, 0)
            seconds = time.perf_counter() - start
            err.seek(0)
            report = err.read().split()
        check_exit(command, status)
        top = None
        if peak:
            top = int(report[-1]) if command[0] == GNU_TIME else usage.ru_maxrss
        return seconds, usage.ru_utime + usage.ru_stime, top

    def measure_pipe(self, command, data, out_path):
        """Wall seconds until both have ended, and the program's CPU seconds, of one run writing
        into a pipe that cat copies to out_path."""
        with open(out_path, "wb") as out:
            start = time.perf_counter()
            child = subprocess.Popen(self.prefix + command, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, env=self.environment(None))
            copier = subprocess.Popen(self.prefix + ["cat"], stdin=child.stdout, stdout=out)
            child.stdout.close()
            child.stdin.write(data)
            child.stdin.close()
            _, status, usage = os.wait4(child.pid, 0)
            copier.wait()
            seconds = time.perf_counter() - start
        check_exit(command, status)
        if copier.returncode != 0:
            raise SystemExit("cat: exit code %d" % copier.returncode)
        return seconds, usage.ru_utime + usage.ru_stime


def check_exit(command, status):
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit("%s: exit code %d" % (command, os.waitstatus_to_exitcode(status)))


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
    # The builds use every core this process may run on, unless told otherwise.
    os.environ.setdefault("CMAKE_BUILD_PARALLEL_LEVEL", str(len(os.sched_getaffinity(0))))
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--before", help="git revision of the 'before' program")
    parser.add_argument("--levers", nargs="+", metavar="REV", help="revisions to compare in turn")
    parser.add_argument("--after", help="the 'after' binary (default: build this tree)")
    parser.add_argument("--repeat", type=int, default=5, help="rounds; each figure is a median")
    parser.add_argument("--cpu", help="pin every run to these cores, a list as taskset -c takes "
                        "it: 3 or 6,7")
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
        piped = os.path.join(scratch, "piped.txt")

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
                    wall, used, _ = runner.measure([programs[variant]], data, outputs[variant])
                    add((variant, "file"), wall)
                    add((variant, "file cpu"), used)
                    wall, used, peak = runner.measure([programs[variant]], data, os.devnull,
                                                      peak=True)
                    add((variant, "null"), wall)
                    add((variant, "null cpu"), used)
                    if variant == "after":
                        peaks.append(peak)
                    wall, used = runner.measure_pipe([programs[variant]], data, piped)
                    add((variant, "pipe"), wall)
                    add((variant, "pipe cpu"), used)
                add(("double", "file"), runner.time([double], data, outputs["double"]))
                add(("double", "null"), runner.time([double], data, os.devnull))
                add(("cat", "file"), runner.time(["cat", outputs["after"]], None, copy))
                add(("cat", "null"), runner.time(["cat", outputs["after"]], None, os.devnull))
                for charset, locale in locales.items():
                    env = {"LOCPATH": locpath, "LC_ALL": locale}
                    for variant in ("before", "after"):
                        add((variant, charset), runner.time([programs[variant]], data, os.devnull,
                                                            env))

            same = filecmp.cmp(outputs["before"], outputs["after"], shallow=False) and \
                filecmp.cmp(piped, outputs["after"], shallow=False)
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
            print("%-10s %12s %12s %12s %12s %12s" % (
                "", "file cpu s", "null cpu s", "pipe s", "pipe cpu s", "cpu/wall f"))
            for variant in ("before", "after"):
                print("%-10s %12.3f %12.3f %12.3f %12.3f %12.2f" % (
                    variant, m[(variant, "file cpu")], m[(variant, "null cpu")],
                    m[(variant, "pipe")], m[(variant, "pipe cpu")],
                    m[(variant, "file cpu")] / m[(variant, "file")]))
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
            print("after vs before   file %5.2fx faster   null %5.2fx faster   pipe %5.2fx faster" % (
                m[("before", "file")] / m[("after", "file")],
                m[("before", "null")] / m[("after", "null")],
                m[("before", "pipe")] / m[("after", "pipe")]))
            sys.stdout.flush()
        shutil.rmtree(os.path.join(scratch, "before"), ignore_errors=True)


if __name__ == "__main__":
    main()
