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
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import run_model  # noqa: E402

PLACE = re.compile(rb"at [0-9A-F]{4}:[0-9A-F]{4}\.\r\n$")


def integer_text(rng):
    value = rng.choice([1, 2, 2, 2, 3, 4, 5, 10, rng.randint(1, 10)])
    form = rng.random()
    if form < 0.6:
        return str(value)
    if form < 0.7:
        return "+" + str(value)
    if form < 0.8:
        return "$" + format(value, rng.choice(["x", "X"]))
    if form < 0.85:
        return "0" * rng.randint(1, 40) + str(value)
    if form < 0.9:
        return str(value + 65536 * rng.choice([1, -1, 2]))
    return rng.choice(["0", "11", "-1", "70000", "3.0", "x", "$", "+", "-", "2147483648",
                       "-$FFFF", "$FFFFFFFF", "$100000000", "12a", "0x10"])


def digits(rng, count):
    return "".join(rng.choice("0123456789") for _ in range(count))


def real_text(rng, kind):
    """A number text of some form; kind 'point' or 'step'."""
    r = rng.random()
    if kind == "step":
        if r < 0.5:
            return rng.choice(["1", "2", "3", "0.5", "0.1", "4", "1.5", "0.25", "10", "7.3",
                               "2.5E-1", "1e0", ".3", "5.", "0", "-2", "-0.5", "1E-9", "1E-8",
                               "$1", "1E$1", "0.0001", "100", "3.3333333333333", "5E-11",
                               "1E-10", "1E-12", "6E-10"])
        if r < 0.6:
            # Steps so small that a probe can move the point and yet gain less than the search
            # asks for.
            return "%d.%sE-%d" % (rng.randint(1, 9), digits(rng, rng.randint(0, 3)),
                                  rng.randint(9, 12))
        if r < 0.9:
            return "%d.%s" % (rng.randint(0, 9), digits(rng, rng.randint(0, 12)))
    else:
        if r < 0.35:
            return str(rng.randint(-10, 20))
        if r < 0.6:
            return "%s%d.%s" % (rng.choice(["", "", "-", "+"]), rng.randint(0, 30),
                                digits(rng, rng.randint(0, 14)))
        if r < 0.7:
            return "%s.%sE%s%d" % (digits(rng, rng.randint(0, 3)), digits(rng, rng.randint(1, 5)),
                                   rng.choice(["", "+", "-"]), rng.randint(0, 3))
        if r < 0.75:
            return rng.choice(["1E19", "-1E20", "1.7E38", "1E-39", "1E-30", "1e$2", "1E$FFFFFFFF",
                               "5E18", "4E18", ".", "-."])
        if r < 0.8:
            return "%d.%s" % (rng.randint(0, 9), digits(rng, rng.randint(0, 12)))
        if r < 0.88:
            # Halfway between two texts of three decimals: a probe of a tiny step, too small to
            # count as a gain, still changes the text the point shows.
            return "%d.%03d5" % (rng.randint(0, 9), rng.randint(0, 999))
        if r < 0.95:
            return digits(rng, rng.randint(15, 70))
    return rng.choice(["1,5", "1.2.3", "1E", "1E64", "1E39", "--1", "+", "-", "0x10", "1e5.5",
                       "abc", "1.8E38", "1E-75", ".E1", "$10", "1EE1", "1e+", "12a"])


def as_bytes(text):
    """A text's UTF-8 bytes, one character each, as the generator's strings hold bytes."""
    return text.encode("utf-8").decode("latin-1")


# Key sequences cut short, too long, or with a byte out of range: the Esc is the Esc key and the
# bytes after it keys of their own. And the longest that is still one key.
ESCAPES = ["\x1b[", "\x1b[1;", "\x1bO", "\x1b[[", "\x1b[\n", "\x1b[1\r", "\x1bO\x01", "\x1bO\t",
           "\x1b[[\x7f", "\x1b[[\x1b[A", "\x1b\x1b", "\x1b\x04", "\x1b\x08", "\x1b[1\tA", "\x1b[\x7f",
           "\x1bO1", "\x1bO ", "\x1b[" + "1" * 29 + "A", "\x1b[" + "1" * 30 + "A",
           "\x1b[" + ";" * 28 + "~", "\x1b[?25h", "\x1b[ @", "\x1b[\x80A", "\x1bOP", "\x1b[[E"]

# Characters of one or more bytes, valid or not, and control characters above 127.
CHARACTERS = [as_bytes("Ж"), as_bytes("€"), as_bytes("😀"), "\xc2\xa0", "\xc2\x85", "\xc2\x9f",
              "\xc2\x80", "\xe9\xb9", "\xe9", "\xf0\x9f\x98", "\xc0\xaf", "\xc1\xbf",
              "\xe0\x80\xaf", "\xe0\x9f\xbf", "\xed\xa0\x80", "\xed\xbf\xbf", "\xf0\x8f\xbf\xbf",
              "\xf4\x90\x80\x80", "\xf5\x80\x80\x80", "\xff", "\x80", "\x9f", "\xbf\xbf",
              as_bytes("\ud7ff"), as_bytes("\ue000"), as_bytes("\U0010ffff")]


def unusual_bytes(rng, text):
    """The text with key sequences, broken UTF-8, C1 characters or recall mixed in."""
    r = rng.random()
    if r < 0.3:
        # An odd sequence, and maybe a character erased after it.
        extra = rng.choice(ESCAPES) + rng.choice(["", "\b", "\x7f", "x"])
        return rng.choice([extra + text, text + extra])
    if r < 0.65:
        # Characters typed, some erased again: Backspace takes one character, whatever its bytes.
        typed = "".join(rng.choice(CHARACTERS) for _ in range(rng.randint(1, 3)))
        erase = rng.choice(["", "\b", "\x7f\x7f", "\x13\b\b", "\x01"])
        return rng.choice([typed + erase + text, text + typed, typed + erase])
    if r < 0.85:
        # Typed over the old line's end, recall brings back what lay beyond it.
        return rng.choice(["", "x", "xxxx", "xxxxxxxx"]) + rng.choice(["\x06", "\x04\x04"]) + \
            "\x01" + text
    # A line near the editor's limit with characters of several bytes.
    return rng.choice(CHARACTERS) * rng.randint(60, 130) + "\x01" + text


def decorate(rng, text):
    """One input line holding `text`, with blanks, extra tokens and editing keys now and then."""
    r = rng.random()
    if r < 0.1:
        text = rng.choice([" ", "  ", "\t", " \t "]) + text
    elif r < 0.15:
        text = text + " " + rng.choice(["junk", "1", "2,3", "\t9"])
    elif r < 0.2:
        # typed wrongly, then erased with Backspace, Ctrl-S, or the whole line with Esc/Ctrl-A
        wrong = rng.choice(["9", "x", "12"])
        erase = rng.choice(["\b", "\x7f", "\x13"]) * len(wrong)
        text = rng.choice([wrong + erase + text, "zz" + rng.choice(["\x1b", "\x01"]) + text])
    elif r < 0.23:
        text = text[: len(text) // 2] + rng.choice(["\x1b[A", "\x1b[1;5C", "\x1bOP", "\x1b[[A",
                                                    "\x03", "\x1a", "\x1c", "\x07"]) + text[
            len(text) // 2:]
    elif r < 0.26:
        # the whole line recalled from the one before, then a new line typed over it
        text = rng.choice(["\x06", "\x04\x04"]) + "\x01" + text
    elif r < 0.28:
        # a line longer than the editor holds: what passes the 126th character is lost
        text = " " * rng.randint(115, 130) + text + " " * rng.randint(0, 10)
    elif r < 0.30:
        # part of the line before recalled character by character, then typed over
        text = "\x04" * rng.randint(1, 4) + rng.choice(["", "\x06", "\x13"]) + "\x01" + text
    elif r < 0.40:
        text = unusual_bytes(rng, text)
    end = rng.choice(["\n"] * 8 + ["\r\n", "\r"])
    blank = ""
    if rng.random() < 0.1:
        blank = rng.choice(["\n", "  \n", "\t\n", "\r\n"])
    return blank + text + end


def make_input(rng):
    lines = []
    count_text = integer_text(rng)
    lines.append(decorate(rng, count_text))
    count = run_model.parse_integer(count_text)
    n = count if count is not None and 1 <= count <= 10 else rng.randint(1, 3)
    for _ in range(n):
        lines.append(decorate(rng, real_text(rng, "point")))
    lines.append(decorate(rng, real_text(rng, "step")))
    data = "".join(lines)
    r = rng.random()
    if r < 0.05:
        # The input ends early: after a line, or inside plain typed text.
        cuts = [i for i in range(len(data) + 1)
                if i == 0 or data[i - 1] == "\n" or all(32 <= ord(c) < 127 for c in data[max(0, i - 6):i])]
        data = data[: rng.choice(cuts)]
    elif r < 0.1:
        data = data.rstrip("\n\r")
    elif r < 0.15:
        data += "extra\n"
    return data.encode("latin-1")


def program_run(binary, data, limit):
    """The program's transcript and exit code. A program that writes more than `limit` bytes (it
    took the input otherwise than the model did, into a run the model would not make) is ended
    there, and its exit code shows as -1."""
    env = {"PATH": "/usr/bin:/bin", "LC_ALL": "C.UTF-8"}
    with subprocess.Popen([binary], stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=env) as run:
        run.stdin.write(data)  # a few lines: the pipe takes them whole
        run.stdin.close()
        output = bytearray()
        while len(output) <= limit:
            block = run.stdout.read1(1 << 16)
            if not block:
                break
            output += block
        if len(output) > limit:
            run.kill()
        code = run.wait(timeout=120)
        if len(output) > limit:
            code = -1
    return PLACE.sub(b"at ????:????.\r\n", bytes(output)), code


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
    inputs = [make_input(rng) for _ in range(args.runs)]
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
