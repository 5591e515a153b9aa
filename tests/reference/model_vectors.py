"""Checks the whole-run model against the shared vector files, line by line, as the C++ model is
checked: the Real's four operations, reading integers and Reals from a line, and writing a Real
with a width and a number of decimals."""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import run_model  # noqa: E402


def from_hex(text):
    """A Real from its stored form: the exponent byte, then the fraction from its least
    significant byte up, the sign in the top bit of the last byte."""
    raw = bytes.fromhex(text)
    fraction = int.from_bytes(raw[1:], "little")
    negative = bool(fraction >> 39)
    if raw[0] == 0:
        return run_model.ZERO
    return (negative, raw[0], fraction | run_model.TOP)


def to_hex(value):
    negative, exponent, significand = value
    if exponent == 0:
        return "000000000000"
    fraction = (significand & (run_model.TOP - 1)) | (negative << 39)
    return (bytes([exponent]) + fraction.to_bytes(5, "little")).hex()


def operation(op):
    def compute(fields):
        try:
            return to_hex(op(from_hex(fields[0]), from_hex(fields[1])))
        except run_model.Overflow:
            return "overflow"
    return compute


def read_line(method):
    """What reading one number from a line holding just `text` gives: the value or error 106."""
    def compute(fields):
        source = run_model.Input((fields[0] + "\n").encode("latin-1"), [])
        try:
            value = method(source)
        except run_model.RunError as error:
            return str(error.number)
        return str(value) if isinstance(value, int) else to_hex(value)
    return compute


def format_real(fields):
    return run_model.format_real(from_hex(fields[0]), int(fields[2])).rjust(int(fields[1]))


# Each file: the number of fields a line holds, and how the model makes the last from the others.
FILES = [
    ("real-add.txt", " ", 3, operation(run_model.add)),
    ("real-sub.txt", " ", 3, operation(run_model.sub)),
    ("real-mul.txt", " ", 3, operation(run_model.mul)),
    ("real-div.txt", " ", 3, operation(run_model.div)),
    ("read-integer.txt", "\t", 2, read_line(run_model.Input.read_integer)),
    ("read-real.txt", "\t", 2, read_line(run_model.Input.read_real)),
    ("format-real.txt", "\t", 4, format_real),
]


def check_file(folder, name, separator, fields, compute):
    """The number of lines checked and the failures (at most ten shown)."""
    failures = 0
    cases = 0
    with open(os.path.join(folder, name), encoding="latin-1") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            parts = line.split(separator)
            if len(parts) != fields:
                print("%s:%d: %d fields, not %d" % (name, number, len(parts), fields))
                failures += 1
                continue
            cases += 1
            got = compute(parts)
            if got != parts[-1]:
                failures += 1
                if failures <= 10:
                    print("%s:%d: %r gave %r" % (name, number, line, got))
    return cases, failures


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--data", required=True, help="the folder of vector files")
    args = parser.parse_args()
    bad = False
    for name, separator, fields, compute in FILES:
        cases, failures = check_file(args.data, name, separator, fields, compute)
        print("%s: %d lines, %d differ" % (name, cases, failures))
        bad = bad or failures or cases < 1000
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
