"""What the page tests share: runs of the program that write a page and a picture, and the
page's blocks made by the engine it embeds. The transcript's blocks and the page's data are read
by tests/support/hjtest.py, whose names are kept here for the page tests.

The page's blocks are made here as the page makes them, apart from the page's own scripts: the
engine the page embeds runs the run its data names, under node, so that the tests compare the
transcript with what the page holds.
"""

import json
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "reference"))
import run_model  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from hjtest import (EVALUATIONS, REDUCTION, REPORT, TITLES, page_json,  # noqa: E402,F401
                    real_of_double, transcript_blocks)

ENVIRONMENT = {"LC_ALL": "C.UTF-8", "PATH": "/usr/bin:/bin"}


def run_program(binary, inputs, page, picture, timeout=600):
    """A piped run that writes its page and its picture: its transcript as text lines, and its
    exit code."""
    data = "".join(x + "\n" for x in inputs).encode()
    result = subprocess.run([binary, "--html", page, "--svg", picture], input=data,
                            stdout=subprocess.PIPE, env=ENVIRONMENT, timeout=timeout, check=False)
    return result.stdout.decode("utf-8").split("\n"), result.returncode


def stream_program(binary, inputs, page, picture):
    """The same run, its transcript's lines given as they come; the exit code is the child's."""
    child = subprocess.Popen([binary, "--html", page, "--svg", picture], stdin=subprocess.PIPE,
                             stdout=subprocess.PIPE, env=ENVIRONMENT)
    child.stdin.write("".join(x + "\n" for x in inputs).encode())
    child.stdin.close()
    return child, (line.decode("utf-8") for line in child.stdout)


# ---- the page's data ----------------------------------------------------------------------
NODE = os.environ.get("HJ_NODE", "node")
PAGE_BLOCKS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "page_blocks.js")


def page_run(page):
    """What the page at path `page` shows, as the engine in it makes it: a dict of the page's
    data, the run's counts, its error and report, and its kept blocks."""
    result = subprocess.run([NODE, "--max-old-space-size=4096", PAGE_BLOCKS, page],
                            stdout=subprocess.PIPE, check=True)
    return json.loads(result.stdout)


def page_blocks(page):
    """The page's run: (a dict with its data and counts, list of blocks as dicts)."""
    run = page_run(page)
    return run, run["blocks"]


def real_of(text):
    """The Real that is exactly the double `text` reads as; fails if there is none."""
    real = real_of_double(float(text))
    assert real is not None, "%s is no Real: more than 40 bits, or out of range" % text
    return real


def trace_text(text):
    """A number as the trace writes it: 3 decimals, from the exact Real."""
    return run_model.format_real(real_of(text), 3)
