"""cmake/embed_page.cmake on small pages: the literals it writes put the page together again byte
for byte, each short enough and whole in its characters, with the policy of the page's hashes;
and it refuses what would break the page or the source.

    python3 embed_page_test.py --cmake CMAKE --script EMBED_PAGE_CMAKE
"""

import argparse
import base64
import hashlib
import json
import os
import re
import subprocess
import sys
import tempfile

failures = []
LIMIT = 16000  # the most bytes of one literal

HTML = ('<!DOCTYPE html>\n<meta http-equiv="Content-Security-Policy" content="@POLICY@">\n'
        '<style>@STYLE@</style>\n<p>Ход поиска</p>\n<script type="application/json">@DATA@'
        '</script>\n@SCRIPTS@\n</html>\n')


def check(condition, text):
    if not condition:
        failures.append(text)
        print("FAIL", text)
    return condition


def source(text):
    return "'sha256-%s'" % base64.b64encode(hashlib.sha256(text.encode()).digest()).decode()


def embed(args, folder, html, style, scripts, words=None, extra=()):
    """Runs the script on the files (with the catalogue `words` when given, and the further
    arguments `extra`); its exit code, its messages and what it wrote."""
    paths = []
    extra = list(extra)
    if words is not None:
        words_path = os.path.join(folder, "words.json")
        with open(words_path, "w", encoding="utf-8", newline="") as f:
            f.write(words)
        extra.append("-DWORDS=" + words_path)
    for name, text in [("page.html", html), ("page.css", style)] + scripts:
        path = os.path.join(folder, name)
        with open(path, "w", encoding="utf-8", newline="") as f:
            f.write(text)
        paths.append(path)
    output = os.path.join(folder, "out.cpp")
    if os.path.exists(output):
        os.remove(output)
    run = subprocess.run([args.cmake, "-DHTML=" + paths[0], "-DSTYLE=" + paths[1],
                          "-DSCRIPTS=" + "|".join(paths[2:]), "-DOUTPUT=" + output, *extra,
                          "-P", args.script], capture_output=True, text=True)
    written = open(output, "rb").read() if os.path.exists(output) else None
    return run.returncode, run.stdout + run.stderr, written


def parts(source_bytes, name):
    """The texts of the literals of array `name` in the written source."""
    block = re.search(rb"constexpr std::string_view " + name.encode() + rb"\[\] = \{\n(.*?)\n\};",
                      source_bytes, re.S).group(1) + b"\n"
    return re.findall(rb'    R"HJPAGE\((.*?)\)HJPAGE",\n', block, re.S)


def good_pages(args, folder):
    long_line = "const s = '" + "я" * 9000 + "ю" * 9000 + "';\n"    # 36,000 bytes in one line
    ascii_line = "const t = '" + "A" * 40000 + "';\n"
    many_lines = "".join("x = %d;  // line %d of a script with many lines\n" % (i, i)
                         for i in range(2000))
    commented = ("// What a does.\nlet a = 1;\n  // a comment line, indented\n"
                 "const u = 'http://www.w3.org/2000/svg';  // kept\n\t//\nif (a) {\n\t  a++;\n}\n")
    cases = [
        ("small", "body { color: #222; }\n", [("a.js", "let a = 1;\n"), ("b.js", "a++;\n")]),
        ("comment lines", "p { margin: 0; }\n", [("c.js", commented)]),
        ("long lines", "p { margin: 0; }\n", [("long.js", long_line), ("ascii.js", ascii_line)]),
        ("many lines", "p { margin: 0; }\n", [("many.js", many_lines), ("b.js", "x;\n")]),
    ]
    for name, style, scripts in cases:
        code, messages, written = embed(args, folder, HTML, style, scripts)
        if not check(code == 0 and written, "%s: the script failed: %s" % (name, messages)):
            continue
        # The scripts go without their comment lines and their lines' leading blanks.
        elements = [re.sub(r"\n[ \t]+", "\n", re.sub(r"\n[ \t]*//[^\n]*", "", "\n" + text))
                    for _, text in scripts]
        if name == "comment lines":
            check(elements == ["\nlet a = 1;\nconst u = 'http://www.w3.org/2000/svg';  // kept\nif (a)"
                               " {\na++;\n}\n"],
                  "the comment lines are kept as %r" % elements)
        policy = ("default-src 'none'; script-src %s 'wasm-unsafe-eval'; style-src %s; worker-src blob:"
                  % (" ".join(source(e) for e in elements), source("\n" + style)))
        page = (HTML.replace("@POLICY@", policy).replace("@STYLE@", "\n" + style)
                .replace("@SCRIPTS@", "\n".join("<script>%s</script>" % e for e in elements)))
        head, tail = page.split("@DATA@")
        for array, expected in [("kHeadParts", head), ("kTailParts", tail)]:
            pieces = parts(written, array)
            check(b"".join(pieces) == expected.encode(),
                  "%s: %s does not put the page together again" % (name, array))
            for piece in pieces:
                check(len(piece) <= LIMIT, "%s: a literal of %d bytes" % (name, len(piece)))
                try:
                    piece.decode("utf-8")
                except UnicodeDecodeError:
                    check(False, "%s: a literal cut inside a character" % name)
            if name == "many lines" and array == "kTailParts":
                check(len(pieces) > 1 and all(p.endswith(b"\n") for p in pieces[:-1]),
                      "%s: the literals are not cut at line ends" % name)
            if name == "long lines" and array == "kTailParts":
                check(len(pieces) >= 5, "%s: %d literals" % (name, len(pieces)))
        check(('kPolicy = R"HJPAGE(%s)HJPAGE"' % policy).encode() in written,
              "%s: the policy written is not the page's" % name)


def minified(args, folder):
    """Scripts that terser has minified go in as they are: a line that looks like a comment may be
    a string's, and the policy's hash is of the text embedded."""
    script = "const s = `a\n  // not a comment\n`;\n"
    code, messages, written = embed(args, folder, HTML, "p {}\n", [("m.js", script)],
                                    extra=["-DMINIFIED=ON"])
    if not check(code == 0 and written, "minified: the script failed: %s" % messages):
        return
    tail = b"".join(parts(written, "kTailParts")).decode()
    check("<script>\n%s</script>" % script in tail, "minified: the script went in as %r" % tail)
    check(source("\n" + script).encode() in written, "minified: the policy lacks its hash")


def minifier(args, folder):
    """cmake/minify_scripts.js: two scripts that call each other by their top-level names still do
    after minifying, in less room; a script terser cannot read stops it with the script's name."""
    first = ("// The sum of the squares.\nfunction sumOfSquares(numbers) {\n"
             "  let total = 0;\n  for (const each of numbers) total += each * each;\n"
             "  return total;\n}\nconst kept = { count: 0 };\n")
    second = ("const answer = sumOfSquares([1, 2, 3]);\nkept.count += 1;\n"
              "globalThis.result = answer + ' ' + kept.count + ' ' + sumOfSquares.name;\n")
    sources = []
    for name, text in [("first.js", first), ("second.js", second), ("bad.js", "let x = ;\n")]:
        sources.append(os.path.join(folder, name))
        with open(sources[-1], "w", encoding="utf-8") as f:
            f.write(text)
    out = os.path.join(folder, "minified")
    run = subprocess.run([args.node, args.minify, out] + sources[:2], capture_output=True,
                         text=True)
    if not check(run.returncode == 0, "the minifier failed: %s" % run.stderr):
        return
    texts = [open(os.path.join(out, n), encoding="utf-8").read() for n in ("first.js", "second.js")]
    check(all(len(t) < len(s) for t, s in zip(texts, (first, second))) and "total" not in texts[0],
          "the scripts are not minified: %r" % texts)
    # Each runs as a script of its own in one global scope, as the page runs them.
    runner = ("const vm = require('vm'); const c = vm.createContext({});"
              "for (const t of JSON.parse(process.argv[1])) vm.runInContext(t, c);"
              "process.stdout.write(c.result);")
    ran = subprocess.run([args.node, "-e", runner, json.dumps(texts)], capture_output=True,
                         text=True)
    check(ran.stdout == "14 1 sumOfSquares", "the minified scripts give %r %s"
          % (ran.stdout, ran.stderr))
    bad = subprocess.run([args.node, args.minify, out, sources[2]], capture_output=True, text=True)
    check(bad.returncode != 0 and "bad.js" in bad.stderr and not os.path.exists(
        os.path.join(out, "bad.js")), "a script terser cannot read: %d %r"
          % (bad.returncode, bad.stderr))


def refused(args, folder):
    ok_style, ok_script = "p { margin: 0; }\n", [("a.js", "let a = 1;\n")]
    cases = [
        ("a script that ends its element", HTML, ok_style, [("a.js", "x = '</SCRIPT>';\n")],
         "would end its element"),
        ("a script with a comment opening", HTML, ok_style, [("a.js", "x = '<!--';\n")],
         "would end its element"),
        ("a style that ends its element", HTML, "p {} </style>\n", ok_script,
         "would end its element"),
        ("a text that ends its literal", HTML, ok_style, [("a.js", "x = ')HJPAGE\"';\n")],
         "would end its literal"),
        ("a script with a mark", HTML, ok_style, [("a.js", "x = '@DATA@';\n")],
         "holds the page's mark @DATA@"),
        ("a style with a mark", HTML, "/* @SCRIPTS@ */\n", ok_script,
         "holds the page's mark @SCRIPTS@"),
        ("a mark missing", HTML.replace("@STYLE@", ""), ok_style, ok_script, "@STYLE@ once"),
        ("a mark twice", HTML + "@DATA@", ok_style, ok_script, "@DATA@ once"),
    ]
    for name, html, style, scripts, message in cases:
        code, messages, written = embed(args, folder, html, style, scripts)
        check(code != 0 and written is None and message in messages,
              "%s: exit %d, wrote %s, said %r" % (name, code, written is not None, messages))


def catalogue(args, folder):
    """The catalogue goes where the HTML marks it, as it is, semicolons and brackets included;
    without its mark, or ending its element, it is refused."""
    html = HTML.replace("@SCRIPTS@", '<script type="application/json" id="w">@WORDS@</script>\n@SCRIPTS@')
    words = '{"ru":{"a.b":"Блок {n}; [x]; \\u003c/script>"},"en":{"a.b":"Block {n}; [x]"}}\n'
    code, messages, written = embed(args, folder, html, "p {}\n", [("a.js", "x;\n")], words)
    if check(code == 0 and written, "the catalogue is refused: %s" % messages):
        page = b"".join(parts(written, "kHeadParts") + parts(written, "kTailParts")).decode()
        check(('id="w">%s</script>' % words) in page and "@WORDS@" not in page,
              "the catalogue is not in its element as it is")
    for name, text, given, message in [
            ("a catalogue without its mark", HTML, words, "@WORDS@ once"),
            ("a catalogue that ends its element", html, '{"ru":{"a":"</script>"}}', "would end its element")]:
        code, messages, written = embed(args, folder, text, "p {}\n", [("a.js", "x;\n")], given)
        check(code != 0 and written is None and message in messages,
              "%s: exit %d, wrote %s, said %r" % (name, code, written is not None, messages))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cmake", required=True)
    parser.add_argument("--script", required=True)
    parser.add_argument("--node", help="with --minify: the node that runs it")
    parser.add_argument("--minify", help="cmake/minify_scripts.js, when the build minifies")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as folder:
        good_pages(args, folder)
        minified(args, folder)
        if args.minify:
            minifier(args, folder)
        refused(args, folder)
        catalogue(args, folder)
    print("%d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
