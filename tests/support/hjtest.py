"""What the Python tests share: the random inputs of runs, and readers of what a run writes
(the transcript's blocks, the table, the page's data, the picture).

The generators draw from the random.Random they are given, so that a seed gives the same inputs
in every script that uses them.
"""

import collections
import json
import math
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "reference"))
import run_model  # noqa: E402

# ---- random inputs ----------------------------------------------------------------------------


def bounded_run(binary, data, limit):
    """Runs `binary` on the input `data` (bytes, a few lines the pipe takes whole) in the C.UTF-8
    locale: its output, its standard error and its exit code. A program that writes more than
    `limit` bytes (it took the input otherwise than expected, into a run that would not end soon)
    is ended there: its output up to then, no errors and the exit code None."""
    env = {"PATH": "/usr/bin:/bin", "LC_ALL": "C.UTF-8"}
    with subprocess.Popen([binary], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, env=env) as run:
        run.stdin.write(data)
        run.stdin.close()
        output = bytearray()
        while len(output) <= limit:
            block = run.stdout.read1(1 << 16)
            if not block:
                break
            output += block
        if len(output) > limit:
            run.kill()
            run.wait()
            return bytes(output), b"", None
        errors = run.stderr.read()
        return bytes(output), errors, run.wait(timeout=120)


def table_head(binary, data, rows):
    """The header and the first `rows` rows of the program's --csv for the input `data` (bytes),
    read from a FIFO; the run is ended there."""
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "table.fifo")
        os.mkfifo(path)
        env = {"PATH": "/usr/bin:/bin", "LC_ALL": "C.UTF-8"}
        child = subprocess.Popen([binary, "--csv", path], stdin=subprocess.PIPE,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
        child.stdin.write(data)
        child.stdin.close()
        lines = []
        with open(path, "rb") as fifo:
            for line in fifo:
                lines.append(line)
                if len(lines) == rows + 1:
                    break
        child.kill()
        child.wait()
    return b"".join(lines)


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


def engine_input(rng):
    """The typed lines of a run: number texts of every form the program reads or refuses, with
    blanks and other words around them, empty lines between, and now and then an early end."""
    count_text = integer_text(rng)
    count = run_model.parse_integer(count_text)
    n = count if count is not None and 1 <= count <= 10 else rng.randint(1, 3)
    texts = [count_text] + [real_text(rng, "point") for _ in range(n)]
    texts.append(real_text(rng, "step"))
    lines = []
    for text in texts:
        r = rng.random()
        if r < 0.1:
            text = rng.choice([" ", "  ", " \t "]) + text
        elif r < 0.2:
            text += " " + rng.choice(["junk", "1", "2,3", "Ж"])
        elif r < 0.23:
            text = rng.choice(["Ж", "€", "x"]) + text
        if rng.random() < 0.05:
            lines.append(rng.choice(["", "  "]))
        lines.append(text[:120])
    if rng.random() < 0.05:
        lines = lines[: rng.randint(0, len(lines))]
    data = "\n".join(lines)
    return data + ("\n" if rng.random() < 0.9 and data else "")


def random_views(rng, count):
    """Views of several sizes, near the path and far from it, from wide to a billionth wide."""
    views = [[3, 1, 1e-9, 800, 600, 44], [2, 2, 8, 800, 600, -1], [4, 44, 100, 320, 240, 44],
             [1e6, -1e6, 1e-3, 1200, 700, 0], [0, 0, 1e30, 800, 600, 48]]
    for _ in range(count):
        views.append([rng.uniform(-10, 20), rng.uniform(-10, 20), 10 ** rng.uniform(-9, 4),
                      rng.choice([800, 320, 1200, 57]), rng.choice([600, 240, 700, 33]),
                      rng.choice([44, 48, -1, rng.uniform(0, 500)])])
    return views


def table_number_text(rng):
    """A coordinate for table_input: whole, with decimals, with an exponent, or near overflow."""
    form = rng.random()
    if form < 0.45:
        return str(rng.randint(-10, 40))
    if form < 0.8:
        return "%.*f" % (rng.randint(1, 5), rng.uniform(-20, 60))
    if form < 0.9:
        return "%.3gE%d" % (rng.uniform(1, 9.9), rng.randint(-12, 3))
    return "%dE%d" % (rng.randint(1, 9), rng.randint(17, 19))  # may overflow in the search


def table_input(rng):
    """(n, the input) of a run whose table the tests read: plain numbers, now and then near the
    top of the Real's range."""
    if rng.random() < 0.1:
        # Near the top of the Real's range: the search may overflow after some blocks (205).
        huge = ["%s%.2fE18" % (rng.choice(["", "-"]), rng.uniform(1, 9)) for _ in range(3)]
        return 2, "2\n%s\n%s\n%s\n" % (huge[0], huge[1], huge[2].lstrip("-"))
    n = rng.choice([1, 2, 2, 2, 3, 4])
    point = [table_number_text(rng) for _ in range(n)]
    step = rng.choice(["0", "0.5", "1", "2", "3", "0.01", "%.4f" % rng.uniform(0.05, 20)])
    return n, "\n".join([str(n)] + point + [step]) + "\n"


def page_inputs(rng):
    """The typed lines of a small run for the page tests: whole numbers and three decimals."""
    n = rng.choice([1, 2, 2, 2, 2, 3, 4])

    def coordinate():
        if rng.random() < 0.5:
            return str(rng.randint(-10, 25))
        return "%s%d.%0*d" % (rng.choice(["", "-"]), rng.randint(0, 30), 3, rng.randint(0, 999))
    step = rng.choice(["1", "2", "0.5", "3", "0.25", "10", "1.5", "-2", "0.1", "6"])
    return [str(n)] + [coordinate() for _ in range(n)] + [step]


# ---- readers of what a run writes -------------------------------------------------------------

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


def real_of_double(d):
    """The model's Real that is exactly this double, or None when no Real is."""
    if d == 0:
        return run_model.ZERO
    m, e = math.frexp(abs(d))
    significand = m * (1 << 40)
    if significand != int(significand) or not 1 <= e + 128 <= 255:
        return None
    return (d < 0, e + 128, int(significand))


def page_json(html):
    """The data a page holds, from the page's text."""
    start = html.index('<script type="application/json" id="hj-data">')
    start = html.index(">", start) + 1
    end = html.index("</script>", start)
    return json.loads(html[start:end])


# The table's header, the same for every run.
HEADER = b"block,kind,coordinate,outcome,step,evaluations,value,x1,x2\n"


def table_rows(data):
    """The table's rows when it is whole (header, rows numbered from 1, each ended), else None."""
    if not data.startswith(HEADER) or not data.endswith(b"\n"):
        return None
    rows = data[len(HEADER):].split(b"\n")[:-1]
    for number, row in enumerate(rows, 1):
        if not row.startswith(b"%d," % number) or row.count(b",") != 8:
            return None
    return len(rows)


def page_total(data):
    """The count of blocks the page's run ended after, when it is a whole page, else None."""
    if not data.endswith(b"</html>\n"):
        return None
    try:
        return page_json(data.decode("utf-8"))["ending"]["blocks"]
    except (ValueError, KeyError):
        return None


def picture_whole(data):
    """Whether the picture's bytes are a whole SVG document."""
    return data.startswith(b"<?xml") and data.rstrip(b"\n").endswith(b"</svg>")
