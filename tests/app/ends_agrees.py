"""hjsearch --ends through pipes, against the program's own runs and independent models.

  pieces   a 50 x 50 grid whole, as 7 pieces joined and as 40 pieces run by GNU parallel: the
           same bytes
  reports  each row's end against the report of the ordinary run from that start (the texts
           the row holds typed into the dialogue): a table of starts, then random ones
  values   the values of random grids against an exact decimal model
  usage    the usage errors: exit 2, the message, nothing on standard output
  signals  SIGTERM, SIGINT and a closed output end the run with 255 and whole rows; the
           progress line on a terminal only
"""

import argparse
import concurrent.futures
import fractions
import os
import pty
import random
import select
import shutil
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import hjtest  # noqa: E402
import run_model  # noqa: E402

ENV = {"PATH": "/usr/bin:/bin", "LC_ALL": "C.UTF-8"}
GRID_50 = "x1=0:9.8:50,x2=0:9.8:50,step=1"
TOLERANCE = 1e-6


def ends(binary, *args, check=True):
    run = subprocess.run([binary, "--ends", *args], capture_output=True, env=ENV, timeout=600)
    if check and run.returncode != 0:
        raise AssertionError(f"--ends {args}: exit {run.returncode}: {run.stderr!r}")
    return run


def check_pieces(binary, jobs):
    whole = ends(binary, GRID_50).stdout
    lines = whole.split(b"\n")
    assert lines[0] == b"x1,x2,step,end_x1,end_x2,f,evaluations,blocks,class", lines[0]
    assert len(lines) == 2502 and lines[-1] == b"", len(lines)
    seven = b"".join(ends(binary, GRID_50, "--part", f"{i}/7").stdout for i in range(1, 8))
    assert seven == whole, "7 pieces joined differ from the whole"
    if shutil.which("parallel") is None:
        print("GNU parallel is not installed: the 40 pieces are run here")
        forty = b"".join(ends(binary, GRID_50, "--part", f"{i}/40").stdout for i in range(1, 41))
    else:
        forty = subprocess.run(
            ["parallel", "--will-cite", "-k", "-j", str(jobs), binary, "--ends", GRID_50,
             "--part", "{}/40", ":::"] + [str(i) for i in range(1, 41)],
            capture_output=True, env=ENV, check=True, timeout=600).stdout
    assert forty == whole, "40 pieces through parallel differ from the whole"
    # Piece 1 alone has the header; more pieces than rows leave some empty.
    assert ends(binary, "x1=1:2:3,step=1", "--part", "2/2").stdout.count(b"\n") == 2
    assert ends(binary, "x1=1,step=1", "--part", "3/5").stdout == b""
    print(f"50 x 50: {len(whole)} bytes, the same whole, in 7 pieces and in 40 through parallel")


# ---- the reports --------------------------------------------------------------------------------

def real_text(rng):
    form = rng.random()
    if form < 0.55:
        return f"{rng.randint(-20, 120) / 10:g}"
    if form < 0.7:
        return str(rng.randint(-3, 12))
    if form < 0.8:
        return f"{rng.randint(-400, 1200) / 100:g}"
    if form < 0.88:
        return rng.choice(["1E6", "2E6", "1E5", "5E7", "-1E6"])
    if form < 0.94:
        return rng.choice(["1E20", "3E19", "-1E25", "1E38"])
    return rng.choice(["0", ".5", "-.25", "4", "1E-3"])


def step_text(rng, point):
    if any(abs(float(x)) >= 1e5 for x in point) and rng.random() < 0.6:
        return rng.choice(["1E-7", "1E-6", "1E-5", "1E-8"])
    return rng.choice(["1", "2", "0.5", "3", "0.25", "5", "10", "1.5", "0.1"])


def report_of(binary, point, step):
    """The ordinary run's end from the texts typed: its exit code, the report's lines and the
    count of the trace's blocks, read as the transcript streams by."""
    data = ("\n".join([str(len(point))] + point + [step]) + "\n").encode()
    # Each block of the trace begins with its title; an overflow leaves the blocks before it.
    titles = tuple(title.encode() for title, _ in hjtest.TITLES) + (hjtest.REDUCTION.encode(),)
    report_title = hjtest.REPORT.encode()
    number = 0
    report = []
    with subprocess.Popen([binary], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL, env=ENV) as run:
        run.stdin.write(data)
        run.stdin.close()
        for line in run.stdout:
            if report:
                report.append(line)
            elif line.startswith(titles):
                number += 1
            elif line.startswith(report_title):
                report.append(line)
        code = run.wait(timeout=600)
    return code, [line.decode().rstrip("\n") for line in report][:len(point) + 4], number


def expected_report(row, n):
    def text(field):
        return run_model.format_real(hjtest.real_of_double(float(field)), 3)
    lines = [hjtest.REPORT] + [f"x({i + 1})={text(row[n + 1 + i])}" for i in range(n)]
    return lines + ["", "Минимум функции равен " + text(row[2 * n + 1]),
                    hjtest.EVALUATIONS + row[2 * n + 2]]


def check_class(row, n):
    """The class against the row's own exact numbers, all but the resolution, which only the
    search's trials show."""
    name = row[-1]
    if name == "overflow":
        return
    x = [fractions.Fraction(float(v)) for v in row[n + 1:2 * n + 1]] + [0]
    # The region as the value tests it: the sum in the Real's arithmetic.
    real = [hjtest.real_of_double(float(v)) for v in row[n + 1:2 * n + 1]] + [run_model.ZERO]
    feasible = x[0] >= 0 and x[1] >= 0 and not run_model.less(
        run_model.add(real[0], real[1]), run_model.from_int(4))
    minimum = (4, 0) if n == 1 else (3, 1)
    near = abs(x[0] - minimum[0]) <= TOLERANCE and abs(x[1] - minimum[1]) <= TOLERANCE
    active = [c for c, gap in (("x1>=0", x[0]), ("x2>=0", x[1]), ("x1+x2>=4", x[0] + x[1] - 4))
              if abs(gap) <= TOLERANCE and not (n == 1 and c == "x2>=0")]
    if not feasible:
        assert name == "infeasible", row
    elif near:
        assert name == "minimum", row
    elif name != "resolution":
        assert name == ("boundary:" + ";".join(active) if active else "other"), row


def compare_start(binary, point, step, most_blocks=None):
    """Compares the row of a start with the ordinary run's report; its class, or None when the
    run has more than `most_blocks` blocks and was not run again."""
    n = len(point)
    args = ",".join([f"x{i + 1}={t}" for i, t in enumerate(point)] + [f"step={step}"])
    out = ends(binary, args).stdout.decode().split("\n")
    assert len(out) == 3 and out[2] == "", out
    row = out[1].split(",")
    if most_blocks is not None and int(row[2 * n + 3]) > most_blocks:
        return None
    # The row's texts are what the dialogue reads.
    code, report, blocks = report_of(binary, row[:n], row[n])
    problem = f"start {point} step {step}: row {out[1]}"
    assert int(row[2 * n + 3]) == blocks, f"{problem}: the trace has {blocks} blocks"
    if row[-1] == "overflow":
        assert code == 205 and not report, f"{problem}: exit {code}"
        assert row[n + 1:2 * n + 2] == [""] * (n + 1), problem
    else:
        assert code == 0, f"{problem}: exit {code}"
        assert report == expected_report(row, n), f"{problem}: report {report}"
        check_class(row, n)
    return row[-1]


TABLE = [
    (["5", "5"], "2", "minimum"),
    (["3", "1"], "3", "minimum"),
    (["10"], "1", "minimum"),
    (["5", "5"], "1", "boundary:x1+x2>=4"),
    (["10", "5"], "1", "boundary:x2>=0;x1+x2>=4"),
    (["0", "10"], "1", None),
    (["1E6", "1E6"], "1E-7", "resolution"),
    (["1E5", "1E5"], "1E-5", "boundary:x1+x2>=4"),
    (["1", "1"], "1E-8", "infeasible"),
    (["-5", "-5"], "1", None),
    (["1E30", "1"], "1", "overflow"),
    (["1E18", "1E18"], "1E19", "overflow"),
    (["2.5", "0.7", "9"], "0.5", None),
    (["0.123456789012345", "7.25"], "1E$0", None),
]


def check_reports(binary, runs, seed, jobs):
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        results = list(pool.map(lambda c: compare_start(binary, c[0], c[1]), TABLE))
    for (point, step, wanted), got in zip(TABLE, results):
        assert wanted is None or got == wanted, f"{point} {step}: {got}, not {wanted}"
    rng = random.Random(seed)
    starts = []
    for _ in range(runs):
        point = [real_text(rng) for _ in range(rng.choice([1, 2, 2, 2, 2, 3]))]
        starts.append((point, step_text(rng, point)))
    counts = {}
    # A random start's run of millions of blocks is left out: its transcript would take a while.
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        for name in pool.map(lambda s: compare_start(binary, *s, most_blocks=1000000), starts):
            key = "left out (over 1,000,000 blocks)" if name is None else name.split(":")[0]
            counts[key] = counts.get(key, 0) + 1
    print(f"{len(TABLE)} starts of the table and {runs} random ones agree with the reports:",
          dict(sorted(counts.items())))


# ---- the values ---------------------------------------------------------------------------------

def model_text(value):
    """The text of an exact value (a Fraction) rounded half away from zero to 12 significant
    digits, in the program's reading form."""
    if value == 0:
        return "0"
    sign = "-" if value < 0 else ""
    magnitude = abs(value)
    ten = fractions.Fraction(10)
    place = 0
    while magnitude >= ten ** (place + 1):
        place += 1
    while magnitude < ten ** place:
        place -= 1
    scaled = magnitude / ten ** (place - 11)  # twelve digits before the point
    kept = scaled.numerator // scaled.denominator
    if scaled - kept >= fractions.Fraction(1, 2):
        kept += 1
    if kept == 10 ** 12:
        kept //= 10
        place += 1
    text = str(kept).rstrip("0")
    if place < -3 or place >= 6:
        body = text[0] + ("." + text[1:] if len(text) > 1 else "") + f"E{place}"
    elif place < 0:
        body = "0." + "0" * (-place - 1) + text
    elif len(text) <= place + 1:
        body = text + "0" * (place + 1 - len(text))
    else:
        body = text[:place + 1] + "." + text[place + 1:]
    return sign + body


def random_bound(rng):
    digits = "".join(rng.choice("0123456789") for _ in range(rng.randint(1, 16)))
    point = rng.randint(0, len(digits))
    text = rng.choice(["", "-", "+"]) + digits[:point] + "." + digits[point:]
    if rng.random() < 0.5:
        text += rng.choice("Ee") + str(rng.randint(-20, 20))
    return text


def check_values(binary, runs, seed):
    rng = random.Random(seed)
    checked = 0
    for _ in range(runs):
        lo, hi = random_bound(rng), random_bound(rng)
        count = rng.choice([2, 3, 7, 10, rng.randint(2, 400)])
        # x2 = 1E38 overflows at the first evaluation: each row is made at once.
        rows = ends(binary, f"x1={lo}:{hi}:{count},x2=1E38,step=1").stdout.decode().split("\n")
        assert len(rows) == count + 2, (lo, hi, count, len(rows))
        low, high = fractions.Fraction(lo), fractions.Fraction(hi)
        for i, row in enumerate(rows[1:-1]):
            want = model_text(low + i * (high - low) / (count - 1))
            assert row.split(",")[0] == want, f"{lo}:{hi}:{count} value {i}: {row} not {want}"
            checked += 1
    print(f"{checked} values of {runs} random grids agree with the exact model")


# ---- usage errors -----------------------------------------------------------------------------

USAGE = [
    (["--ends", "x1=1,x11=1,step=1"], "переменных больше 10"),
    (["--ends", "x1=1,x3=1,step=1"], 'не названа "x2"'),
    (["--ends", "x1=0:1:0,step=1"], "число точек меньше 1"),
    (["--ends", "x1=0:1:1,step=1"], "ОТ и ДО должны совпадать"),
    (["--ends", "x1=1,5,step=1"], "ИМЯ=ЗНАЧЕНИЕ"),
    (["--ends", "x1=1E39,step=1"], 'число "1E39" в "x1=1E39" программа не читает'),
    (["--ends", "x1=0:1:100000,x2=0:1:100000,step=1"], "больше 1000000000 строк"),
    (["--ends", "x1=1"], "не назван шаг"),
    (["--ends", "z=1"], 'неизвестное имя "z"'),
    (["--ends", "x1=1,step=1", "--html", "page.html"], '"--ends" нельзя вместе с "--html"'),
    (["--svg", "a.svg", "--ends", "x1=1,step=1"], '"--ends" нельзя вместе с "--svg"'),
    (["--ends", "x1=1,step=1", "--csv", "t.csv"], '"--ends" нельзя вместе с "--csv"'),
    (["--part", "1/2"], '"--part" без "--ends"'),
    (["--ends", "x1=1,step=1", "--part", "3/2"], "1 <= I <= N"),
    (["--ends", "x1=1,step=1", "--part", "x"], "--part: нужно I/N"),
    (["--ends", "x1=1,step=1", "--ends", "x1=2,step=1"], '"--ends" указан дважды'),
    (["--ends"], 'параметру "--ends" нужна сетка'),
    (["--ends", "x1=1,step=1", "--part"], 'параметру "--part" нужно I/N'),
]


def check_usage(binary):
    for args, words in USAGE:
        run = subprocess.run([binary, *args], capture_output=True, env=ENV, timeout=30,
                             cwd="/tmp")
        message = run.stderr.decode()
        assert run.returncode == 2, f"{args}: exit {run.returncode}"
        assert run.stdout == b"", f"{args}: wrote {run.stdout!r}"
        assert words in message, f"{args}: {message!r}"
        assert message.startswith("hjsearch: "), message
        print(f"  {' '.join(args)}\n    {message.splitlines()[0]}")
    print(f"{len(USAGE)} usage errors, each exit 2 with its message and nothing written")


# ---- signals, a closed output, the progress line -------------------------------------------------

# Runs of tens of millions of blocks each: a run that goes on while it is ended.
HEAVY = "x1=0:10:20,x2=0:10:20,step=1"


def whole_rows(data, n=2):
    assert data.endswith(b"\n") or data == b"", data[-80:]
    for line in data.split(b"\n")[1:-1]:
        assert line.count(b",") == 2 * n + 4, line


def check_signals(binary):
    for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
        child = subprocess.Popen([binary, "--ends", HEAVY], stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE, env=ENV)
        time.sleep(0.5)
        child.send_signal(sig)
        out, err = child.communicate(timeout=30)
        assert child.returncode == 255, f"{sig}: exit {child.returncode}"
        assert err == b"", err
        assert out.startswith(b"x1,x2,step,"), out[:40]
        whole_rows(out)
    # A reader that goes away: the run ends 255 without a word.
    child = subprocess.Popen([binary, "--ends", GRID_50], stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, env=ENV)
    child.stdout.read(100)
    child.stdout.close()
    err = child.stderr.read()
    assert child.wait(timeout=60) == 255 and err == b"", (child.returncode, err)
    # A full disk: a message and 255.
    if os.path.exists("/dev/full"):
        with open("/dev/full", "wb") as full:
            run = subprocess.run([binary, "--ends", GRID_50], stdout=full,
                                 stderr=subprocess.PIPE, env=ENV, timeout=60)
        assert run.returncode == 255 and "не удалось записать" in run.stderr.decode(), run
    # The progress line on a terminal, and none in a pipe (above: standard error was empty).
    leader, follower = pty.openpty()
    child = subprocess.Popen([binary, "--ends", "x1=0:29.9:300,x2=0:29.9:300,step=1"],
                             stdout=subprocess.DEVNULL, stderr=follower, env=ENV)
    os.close(follower)
    seen = b""
    deadline = time.time() + 60
    while time.time() < deadline:
        ready, _, _ = select.select([leader], [], [], 1)
        if ready:
            try:
                block = os.read(leader, 4096)
            except OSError:
                break
            if not block:
                break
            seen += block
        elif child.poll() is not None:
            break
    child.wait(timeout=600)
    os.close(leader)
    assert child.returncode == 0, child.returncode
    assert "hjsearch --ends: ".encode() in seen and " из 90000 (".encode() in seen, seen[:200]
    assert seen.endswith(b"\r\x1b[K"), seen[-40:]
    print("SIGTERM, SIGHUP, SIGINT and a closed output end with 255 and whole rows; "
          "the progress line shows on a terminal only")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--check", required=True,
                        choices=["pieces", "reports", "values", "usage", "signals"])
    parser.add_argument("--runs", type=int, default=2000)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--jobs", type=int, default=4)
    args = parser.parse_args()
    args.binary = os.path.abspath(args.binary)
    if args.check == "pieces":
        check_pieces(args.binary, args.jobs)
    elif args.check == "reports":
        check_reports(args.binary, args.runs, args.seed, args.jobs)
    elif args.check == "values":
        check_values(args.binary, args.runs, args.seed)
    elif args.check == "usage":
        check_usage(args.binary)
    else:
        check_signals(args.binary)


if __name__ == "__main__":
    main()
