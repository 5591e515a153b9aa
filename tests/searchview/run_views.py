"""What the page tests share: the transcript's blocks, the page's data read back in Python, and
runs of the program.

The page's blocks are made here as the page makes them, apart from the page's own scripts: the
engine the page embeds runs the run its data names, under node, so that the tests compare the
transcript with what the page holds.
"""

import collections
import json
import math
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "reference"))
import run_model  # noqa: E402

# The titles of the trace's blocks, and the kinds the page numbers them by.
TITLES = [
    ("Начальное значение функции", 0),
    ("Пробный шаг  ", 1),
    ("Поиск по образцу  ", 2),
    ("Замена базисной точки  ", 3),
]
REDUCTION = "Уменьшить длину шага"
REPORT = "Минимум найден"
EVALUATIONS = "Количество вычислений функции равно "
ENVIRONMENT = {"LC_ALL": "C.UTF-8", "PATH": "/usr/bin:/bin"}


def transcript_blocks(lines, n, wanted=None, keep_last=0):
    """The trace's blocks as (kind, lines), numbered from 1, from an iterable of text lines; with
    `wanted` (a set of block numbers) only those and the last `keep_last` are kept. Also gives
    the number of blocks and the report's evaluation count (or None)."""
    blocks = {}
    last = collections.deque(maxlen=keep_last or None) if wanted is not None else None
    number = 0
    count = None
    it = iter(lines)
    started = False
    for line in it:
        line = line.rstrip("\r\n")
        if not started:
            if not line.startswith(TITLES[0][0]):
                continue
            started = True
        if line == REPORT:
            for rest in it:
                rest = rest.rstrip("\r\n")
                if rest.startswith(EVALUATIONS):
                    count = int(rest[len(EVALUATIONS):])
            break
        number += 1
        if line == REDUCTION:
            block = (4, [line])
        else:
            kind = next(k for title, k in TITLES if line.startswith(title))
            block = (kind, [line] + [next(it).rstrip("\r\n") for _ in range(n)])
        if wanted is None or number in wanted:
            blocks[number] = block
        elif keep_last:
            last.append((number, block))
    if last:
        blocks.update(last)
    return blocks, number, count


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


def page_json(html):
    start = html.index('<script type="application/json" id="hj-data">')
    start = html.index(">", start) + 1
    end = html.index("</script>", start)
    return json.loads(html[start:end])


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
    value = float(text)
    if value == 0:
        return run_model.ZERO
    mantissa, exponent = math.frexp(abs(value))
    significand = mantissa * (1 << 40)
    assert significand == int(significand), "%s is no Real: more than 40 bits" % text
    assert 1 <= exponent + 128 <= 255, "%s is out of a Real's range" % text
    return (value < 0, exponent + 128, int(significand))


def trace_text(text):
    """A number as the trace writes it: 3 decimals, from the exact Real."""
    return run_model.format_real(real_of(text), 3)
