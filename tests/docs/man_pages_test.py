"""The manual pages, English and Russian, rendered as a reader gets them: by man from a manual
tree laid out as installed (man1/ and ru/man1/, where man sets the Russian hyphenation) and by
man -l, each in the C locale (ASCII) and in a Russian UTF-8 locale, 80 and 50 columns wide, and by
groff for UTF-8 and ASCII terminals.

    python3 man_pages_test.py --binary PATH --english PAGE --russian PAGE

Every rendering must come without a warning of groff (all of them on), and show every Russian
text the pages quote: as it is where the output has Cyrillic letters, transliterated where it is
ASCII. The texts quoted must be the program's own, as it writes them, and the same in both pages;
both pages must document the options the program's --help lists. Exits 77 (skipped) without man
and groff.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

# The transliteration of the Russian passport (ICAO), written down here once more so that a letter
# missing or wrong in the pages' own table shows.
TRANSLIT = dict(zip(
    "абвгдеёжзийклмнопрстуфхцчшщъыьэюя",
    "a b v g d e e zh z i i k l m n o p r s t u f kh ts ch sh shch ie y - e iu ia".split()))
TRANSLIT["ь"] = ""

# Inputs whose runs write every Russian text the pages quote: the example's dialogue and trace (a
# probe, a pattern move, a return to the base point, a step reduction) and the three explanations
# on standard error.
RUNS = ["2\n5\n5\n2\n", "2\n5\n1,5\n", "70000\n", "1\n8e18\n1\n"]

CYRILLIC = re.compile("[\u0400-\u04ff]")


def transliterated(text):
    out = []
    for ch in text:
        low = ch.lower()
        if low in TRANSLIT:
            latin = TRANSLIT[low]
            out.append(latin.capitalize() if ch != low else latin)
        else:
            out.append(ch)
    return "".join(out)


def flat(text):
    """The text with every run of blanks and line ends as one space: the renderings fill lines."""
    return re.sub(r"\s+", " ", text)


def roff_text(source):
    """What groff shows for a short quoted source text."""
    return source.replace("\\-", "-").replace("\\e", "\\")


def quoted_texts(page):
    """The Russian texts a page quotes: between ("…") or «…» in the running text, and the lines
    of standard error shown in the example."""
    with open(page, encoding="utf-8") as f:
        source = f.read()
    found = re.findall(r'\("([^"\n]+)"\)', source) + re.findall(r"«([^»\n]+)»", source)
    found += re.findall(r"^(hjsearch: .+)$", source, re.M)
    return sorted({roff_text(t) for t in found if CYRILLIC.search(t)})


def documented_options(page):
    """The options a page gives an entry of their own (a tagged paragraph)."""
    with open(page, encoding="utf-8") as f:
        lines = f.read().split("\n")
    return sorted(m.group(1) for prev, line in zip(lines, lines[1:]) if prev == ".TP"
                  for m in [re.match(r"\.BI? \\-\\-([a-z]+)", line)] if m)


def translit_table(page):
    with open(page, encoding="utf-8") as f:
        return [line for line in f.read().split("\n") if line.startswith(".hj-translit ")]


def program_output(binary):
    """Everything the program writes, on standard output and standard error, for RUNS."""
    env = {"PATH": "/usr/bin:/bin", "LC_ALL": "C.UTF-8"}
    out = []
    for data in RUNS:
        done = subprocess.run([binary], input=data.encode(), capture_output=True, env=env,
                              timeout=60)
        out.append(done.stdout.decode("utf-8") + done.stderr.decode("utf-8"))
    return "\n".join(out)


def russian_locale(folder):
    """LOCPATH and LC_ALL of a ru_RU UTF-8 locale built into `folder`, or None."""
    os.makedirs(folder, exist_ok=True)
    target = os.path.join(folder, "ru_RU.UTF-8")
    subprocess.run(["localedef", "-c", "-f", "UTF-8", "-i", "ru_RU", target],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if not os.path.exists(os.path.join(target, "LC_CTYPE")):
        return None
    return {"LOCPATH": folder, "LC_ALL": "ru_RU.UTF-8"}


def render(command, env):
    environment = {"PATH": "/usr/bin:/bin", "MAN_DISABLE_SECCOMP": "1"}
    environment.update(env)
    done = subprocess.run(command, capture_output=True, env=environment, timeout=60)
    return done.returncode, done.stdout.decode("utf-8", "replace"), done.stderr.decode(
        "utf-8", "replace")


def shown_text(output):
    """The rendering as running text: words hyphenated at a line end joined again (no quoted
    text has a hyphen), then every run of blanks as one space."""
    return flat(re.sub(r"(\w)-\n\s*(\w)", r"\1\2", output))


def manual_tree(folder, english, russian):
    """A manual tree laid out as the package installs the pages."""
    for page, part in ((english, "man1"), (russian, os.path.join("ru", "man1"))):
        os.makedirs(os.path.join(folder, part))
        shutil.copy(page, os.path.join(folder, part, "hjsearch.1"))
    return folder


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--english", required=True)
    parser.add_argument("--russian", required=True)
    args = parser.parse_args()
    if not shutil.which("man") or not shutil.which("groff"):
        print("skipped: man and groff are needed")
        return 77
    failures = []

    def check(ok, what):
        if not ok:
            failures.append(what)

    pages = {"English": args.english, "Russian": args.russian}
    texts = {name: quoted_texts(page) for name, page in pages.items()}
    check(texts["English"] == texts["Russian"],
          "the pages quote different Russian texts: %s" % texts)
    check(len(texts["English"]) >= 8, "the pages' quoted texts not found: %s" % texts["English"])
    written = flat(program_output(args.binary))
    for text in sorted(set(texts["English"]) | set(texts["Russian"])):
        check(flat(text) in written, "quoted but not written by the program: %r" % text)

    check(translit_table(args.english) == translit_table(args.russian),
          "the pages' transliteration tables differ")

    helped = subprocess.run([args.binary, "--help"], capture_output=True, timeout=60)
    help_options = sorted(set(re.findall(r"^  --([a-z]+)", helped.stdout.decode("utf-8"), re.M)))
    check(len(help_options) >= 5, "--help lists no options: %s" % help_options)
    for name, page in pages.items():
        check(documented_options(page) == help_options,
              "%s page documents %s, --help lists %s" % (name, documented_options(page),
                                                         help_options))

    with tempfile.TemporaryDirectory() as folder:
        c_locale = {"LC_ALL": "C"}
        russian = russian_locale(os.path.join(folder, "locales"))
        tree = manual_tree(os.path.join(folder, "man"), args.english, args.russian)
        # (what renders, the command before the page, its environment, whether its output has
        # Cyrillic letters, the pages it renders: None for "man hjsearch" from the tree)
        renderings = []
        for width in ("80", "50"):
            on = {"MANWIDTH": width, "MANPATH": tree}
            renderings += [
                ("man hjsearch in the C locale, %s columns" % width, ["man", "--warnings=w"],
                 dict(on, **c_locale), False, {"English": None}),
                ("man -l in the C locale, %s columns" % width, ["man", "--warnings=w", "-l"],
                 dict(on, **c_locale), False, pages),
            ]
            if russian:
                renderings += [
                    ("man hjsearch in ru_RU.UTF-8, %s columns" % width, ["man", "--warnings=w"],
                     dict(on, **russian), True, {"Russian": None}),
                    ("man -l in ru_RU.UTF-8, %s columns" % width, ["man", "--warnings=w", "-l"],
                     dict(on, **russian), True, pages),
                ]
        if not russian:
            print("note: localedef cannot build ru_RU.UTF-8; man in a Russian locale not run")
        renderings += [
            ("groff for a UTF-8 terminal in the C locale",
             ["groff", "-k", "-ww", "-man", "-Tutf8", "-P-cbou"], c_locale, True, pages),
            ("groff for an ASCII terminal in the C locale",
             ["groff", "-k", "-ww", "-mtty-char", "-man", "-Tascii", "-P-cbou"], c_locale, False,
             pages),
        ]
        heading = {"English": "NAME", "Russian": "ИМЯ"}
        count = 0
        for how, command, env, cyrillic, which in renderings:
            for name, page in which.items():
                count += 1
                code, output, warnings = render(command + [page or "hjsearch"], env)
                what = "%s page, %s" % (name, how)
                check(code == 0 and warnings == "",
                      "%s: exit %d, groff says:\n%s" % (what, code, warnings))
                check(len(output) > 5000, "%s: hardly anything shown" % what)
                shown = shown_text(output)
                expected_heading = heading[name] if cyrillic else transliterated(heading[name])
                check(expected_heading.upper() in shown.upper(),
                      "%s: not the %s page" % (what, name))
                for text in texts[name]:
                    expected = flat(text if cyrillic else transliterated(text))
                    check(expected in shown, "%s: %r not shown" % (what, expected))
                check(cyrillic or shown.isascii(), "%s: not ASCII" % what)

    for failure in failures:
        print("FAIL: " + failure)
    print("%d renderings checked, %d failures" % (count, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
