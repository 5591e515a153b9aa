"""The README's one install line against the two other lists of what the build and the tests
need: .ci/run's packages (which it installs on a fresh machine) must be the same set, and every
build dependency in debian/control must be on the line.

    python3 install_line_test.py --source DIR
"""

import argparse
import os
import re
import sys


def readme_line(path):
    lines = [line for line in open(path, encoding="utf-8")
             if re.match(r"\s+(sudo )?apt-get install ", line)]
    if len(lines) != 1:
        sys.exit("README.md: %d apt-get install lines, not one" % len(lines))
    words = lines[0].split()
    return set(words[words.index("install") + 1:])


def ci_packages(path):
    text = open(path, encoding="utf-8").read()
    found = re.search(r"local packages=\(\n(.*?)\n\s*\)\n", text, re.S)
    if not found:
        sys.exit(".ci/run: no list of packages")
    return {word for line in found.group(1).splitlines()
            for word in line.split("#")[0].split()}


def build_depends(path):
    """The packages of Build-Depends, without versions, architectures and profiles."""
    text = open(path, encoding="utf-8").read()
    field = re.search(r"^Build-Depends:(.*?)(?=^\S)", text, re.S | re.M).group(1)
    names = set()
    for item in field.split(","):
        name = re.sub(r"[\(\[<].*", "", item).strip()
        if name:
            names.add("debhelper" if name == "debhelper-compat" else name)
    return names


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    args = parser.parse_args()
    line = readme_line(os.path.join(args.source, "README.md"))
    ci = ci_packages(os.path.join(args.source, ".ci", "run"))
    needed = build_depends(os.path.join(args.source, "debian", "control"))
    failures = []
    if ci - line:
        failures.append(".ci/run installs what the README's line lacks: " + " ".join(sorted(ci - line)))
    if line - ci:
        failures.append("the README's line has what .ci/run does not install: "
                        + " ".join(sorted(line - ci)))
    if needed - line:
        failures.append("debian/control's Build-Depends lacks from the README's line: "
                        + " ".join(sorted(needed - line)))
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
