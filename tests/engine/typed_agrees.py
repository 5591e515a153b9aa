"""The engine reads typed bytes as the program reads them from a pipe: for the editor's own
cases, the corpus of editing keys put into runs, and random inputs full of control bytes, key
sequences and characters of every length, the engine (the WebAssembly module the page embeds,
under node) and the program give the same transcript byte for byte (the title, the dialogue, each
line read as the editor ended it, the trace and the report), end with the same code, and explain
an error in the same words.

    python3 typed_agrees.py --binary HJSEARCH --engine hjengine.js [--node NODE] [--random N]
                            [--seed S] [--corpus editing-keys.txt]
"""

import argparse
import base64
import concurrent.futures
import hashlib
import json
import os
import random
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import hjtest  # noqa: E402

ERROR = re.compile(rb"Runtime error (\d{3}) at [0-9A-F]{4}:[0-9A-F]{4}\.\r\n$")
# A run whose transcript passes this many bytes is left out, as the engine keeps its trace whole.
LIMIT = 4 << 20

RUN = b"2\n5\n5\n2\n"
# The editor's rules, each in a run: the limit of 126 characters, the keys that erase and recall,
# the keys it ignores, the line ends of a pipe, and the page's texts that once read otherwise.
EDITOR_CASES = [
    RUN,
    b" " * 125 + b"27\n5\n5\n2\n",     # the 127th character is neither kept nor echoed
    b"2" + b" " * 125 + b"7\n5\n5\n2\n",
    b" " * 130 + b"2\n5\n5\n2\n",      # the count beyond the limit: the line reads empty
    b"2\n5\n1\n5\n2\n",                # n=2&x=5%0A1,5&step=2: the line end ends the line
    b"2\n5\n5\n3\x7f2\n",              # step=3%7F2: DEL erases the 3
    b"2\n5\n5\n\xc2\x852\n",           # step=%C2%852: a C1 character is ignored
    b"2\n5\n5\n3\b2\n", b"2\n5\n5\n3\x132\n", b"2\n5\n5\n93\x1b2\n", b"2\n5\n5\n93\x012\n",
    b"2\n5\n\x06\n2\n", b"2\n5\n\x04\n2\n", b"2\n53\n\x04\n2\n", b"2\n5\n55\b\b\x06\n2\n",
    b"2\r5\r5\r2\r", b"2\r\n5\r\n5\r\n2\r\n", b"2\n5\n5\n2", b"2\n5\n", b"",
    b"2\t9\n5\t1\n5\n2\n", b"2\n5\x1b[D\n5\x1bOA\n2\x1b[[A\n", b"2\n5\x1b[1\n",
    b"2\n5\n5\n\x03\x1a\x1c2\n", b"2\n5\n5\n\xc2\xa02\n", b"2\n5\n5\n2\x85\n",
    b"2\n1" + "Ж".encode() * 40 + b"\n",  # a text cut at the reader's limit inside a character
    b"2\n" + "Ж".encode() * 40 + b"\n",
    b"2\n\\1\n", b"2\n\xd0\n", b"2\n5\n5\n2\xe2\x82\n",
]

# Bytes put into the random inputs: the editor's keys, key sequences whole and cut short, line
# ends, characters of one to four bytes, invalid and C1 bytes.
PIECES = [b"\x7f", b"\b", b"\x13", b"\x1b", b"\x01", b"\x04", b"\x06", b"\r", b"\n", b"\r\n",
          b"\t", b"\x03", b"\x00", b"\x1a", b"\x1f", b"\xc2\x85", b"\xc2\x9f", b"\xc2\xa0",
          b"\x1b[A", b"\x1b[1;5C", b"\x1b[15~", b"\x1bOP", b"\x1b[[B", b"\x1b[", b"\x1b[1",
          b"\x1bO", b"\x1b[" + b"1" * 30 + b"A", b"\x1b[1\tA", "Ж".encode(), "€".encode(),
          "😀".encode(), b"\x80", b"\xff", b"\xd0", b"\xe2\x82", b"\xed\xa0\x80", b"\\", b" ",
          b"0", b"1", b"2", b"5", b".", b"-", b"E"]


def random_input(rng):
    """A run's typed lines with control bytes and characters put in at random places."""
    data = bytearray(hjtest.engine_input(rng).encode("utf-8") if rng.random() < 0.5 else RUN)
    for _ in range(rng.randint(1, 8)):
        at = rng.randint(0, len(data))
        r = rng.random()
        if r < 0.05:
            piece = rng.choice([b" ", b"1", "Ж".encode()]) * rng.randint(120, 135)
        elif r < 0.15:
            piece = bytes([rng.randint(0, 255)])
        else:
            piece = rng.choice(PIECES)
        data[at:at] = piece
    return bytes(data)


def corpus_runs(path):
    """Each input of the corpus of editing keys, alone and in the places of a run's inputs."""
    runs = []
    with open(path, encoding="utf-8") as f:
        for row in f:
            if row.startswith("#") or not row.strip():
                continue
            field = row.rstrip("\n").split("\t")[1]
            keys = unescape(field)
            runs += [keys, b"2\n5\n5\n" + keys, keys + RUN, b"2\n" + keys + b"\n5\n2\n",
                     b"1\n7\n" + keys]
    return runs


def unescape(field):
    """The corpus's escapes: \\n \\r \\t \\b \\e \\\\ and \\xHH; other characters as UTF-8."""
    named = {"n": b"\n", "r": b"\r", "t": b"\t", "b": b"\b", "e": b"\x1b", "\\": b"\\"}
    out = bytearray()
    i = 0
    while i < len(field):
        if field[i] == "\\" and i + 1 < len(field):
            if field[i + 1] == "x":
                out.append(int(field[i + 2:i + 4], 16))
                i += 4
                continue
            out += named.get(field[i + 1], field[i + 1].encode())
            i += 2
            continue
        out += field[i].encode("utf-8")
        i += 1
    return bytes(out)


def compare(native, engine):
    """None when the program and the engine agree, else what differs."""
    out, err, code = native
    match = ERROR.search(out)
    shown = out[: match.start()] if match else out
    if engine["code"] != code:
        return "the engine ended %d, the program %d" % (engine["code"], code)
    if hashlib.sha256(shown).hexdigest() != engine["shown"]:
        head = base64.b64decode(engine["head"])
        return "the transcripts differ: the engine's head %r, the program's %r" % (
            head[-120:], shown[len(head) - 120: len(head) + 40])
    if code == 0:
        if match or err or engine["message"] or engine["explanation"]:
            return "a finished run has an error text"
        return None
    if not match or engine["message"] != "Runtime error %d" % code:
        return "message %r, the program's %r" % (engine["message"], out[-40:])
    explanation = base64.b64decode(engine["explanation"])
    if err != explanation + b"\n":
        return "explanation %r, the program's %r" % (explanation, err)
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--engine", required=True)
    parser.add_argument("--node", default="node")
    parser.add_argument("--corpus", default=os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "data", "editing-keys.txt"))
    parser.add_argument("--random", type=int, default=5000)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--jobs", type=int, default=6)
    args = parser.parse_args()

    rng = random.Random(args.seed)
    groups = [("editor", EDITOR_CASES), ("corpus", corpus_runs(args.corpus)),
              ("random", [random_input(rng) for _ in range(args.random)])]
    inputs = [(name, data) for name, runs in groups for data in runs]
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        natives = list(pool.map(lambda i: hjtest.bounded_run(args.binary, i[1], LIMIT), inputs))
    kept = [(i, n) for i, n in zip(inputs, natives) if n[2] is not None]
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "inputs.json")
        with open(path, "w") as f:
            json.dump([base64.b64encode(i[1]).decode() for i, _ in kept], f)
        script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "typed_runs.js")
        engine = subprocess.run([args.node, script, args.engine, path], capture_output=True)
    results = engine.stdout.decode().splitlines()
    if engine.returncode != 0 or len(results) != len(kept):
        for line in engine.stderr.decode("utf-8", "replace").splitlines()[-8:]:
            print(line[:300])
        print("the engine's runs did not all end: %d of %d" % (len(results), len(kept)))
        if len(results) < len(kept):
            print("the first not ended: %r" % (kept[len(results)][0][1],))
        return 1
    failures = 0
    counts = {name: [0, 0] for name, _ in groups}  # compared, differing
    codes = {}
    for ((name, data), native), line in zip(kept, results):
        result = json.loads(line)
        codes[native[2]] = codes.get(native[2], 0) + 1
        counts[name][0] += 1
        problem = compare(native, result)
        if problem:
            failures += 1
            counts[name][1] += 1
            if failures <= 10:
                print("%s input %r: %s" % (name, data, problem))
    print("%d inputs compared byte for byte (%s), ends %s: %d differ; %d left out (more than %d "
          "bytes of transcript)" % (
              len(kept), ", ".join("%s %d, %d differ" % (n, c[0], c[1]) for n, c in counts.items()),
              dict(sorted(codes.items())), failures, len(inputs) - len(kept), LIMIT))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
