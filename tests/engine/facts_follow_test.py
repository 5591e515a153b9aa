"""The facts the page and the picture share with the engine are the engine's alone: in a scratch
copy of the sources, the thinning's head and tail are changed in the C++ and the words for a
pattern move in the catalogue, and nothing else; the copy's program, page and picture are built,
and they follow.

    facts_follow_test.py --source SOURCE_DIR [--jobs 6]

Ends 77 (skipped) where Chromium is not installed.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "searchview"))
import browser  # noqa: E402
from browser import check  # noqa: E402

HEAD, TAIL = 20000, 30000
PATTERN_WORDS = "ход по образцу"
# The changes: a file of the sources, the text in it, the text it becomes.
CHANGES = [
    ("searchview/block_record.h", "kHeadBlocks = 50000;", "kHeadBlocks = %d;" % HEAD),
    ("searchview/block_record.h", "kTailBlocks = 50000;", "kTailBlocks = %d;" % TAIL),
    ("words/ru.po", 'msgid "kind.pattern"\nmsgstr "поиск по образцу"',
     'msgid "kind.pattern"\nmsgstr "%s"' % PATTERN_WORDS),
]
LONG_RUN = b"2\n1E5\n1E5\n1E-5\n"


def scratch_copy(source, folder):
    """The sources without builds or the repository's history; the scripts of the page kept as
    they are."""
    copy = os.path.join(folder, "source")
    shutil.copytree(source, copy, ignore=shutil.ignore_patterns("build", ".git"))
    for name, before, after in CHANGES:
        path = os.path.join(copy, name)
        with open(path, encoding="utf-8") as f:
            text = f.read()
        if text.count(before) != 1:
            raise SystemExit("%s: %r is not there once" % (name, before))
        with open(path, "w", encoding="utf-8") as f:
            f.write(text.replace(before, after))
    return copy


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--jobs", default="6")
    args = parser.parse_args()
    if browser.find_chromium() is None:
        print("chromium is not installed: skipped")
        return 77
    with tempfile.TemporaryDirectory() as folder:
        copy = scratch_copy(os.path.abspath(args.source), folder)
        build = os.path.join(folder, "build")
        subprocess.run(["cmake", "-S", copy, "-B", build, "-DCMAKE_BUILD_TYPE=Release",
                        "-DHJ_TESTS=OFF", "-DHJ_PAGE=ON"], check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["cmake", "--build", build, "--target", "hjsearch", "-j", args.jobs],
                       check=True, stdout=subprocess.DEVNULL)
        program = os.path.join(build, "app", "hjsearch")
        page, picture = os.path.join(folder, "run.html"), os.path.join(folder, "run.svg")
        subprocess.run([program, "--html", page, "--svg", picture], input=LONG_RUN,
                       stdout=subprocess.DEVNULL, check=True, env={"PATH": "/usr/bin:/bin"})

        # The scripts of the page are the sources' own.
        for name in os.listdir(os.path.join(args.source, "searchview", "page")):
            with open(os.path.join(args.source, "searchview", "page", name), "rb") as a, \
                    open(os.path.join(copy, "searchview", "page", name), "rb") as b:
                check(a.read() == b.read(), "the page's %s was changed in the copy" % name)

        said = "первые %d и последние %d показаны все" % (HEAD, TAIL)
        with open(picture, encoding="utf-8") as f:
            check(said in f.read(), "the picture does not say %r" % said)
        with browser.Browser() as b:
            b.open("file://" + page)
            thinning = b.evaluate("document.getElementById('thinning').textContent")
            check(said in thinning, "the page says %r" % thinning)
            # The first block left out is the second after the head (the middle begins at the
            # first), and the charts' bar marks the stretch.
            left = b.evaluate("hjPage.run().kept")
            check(left < 200000, "the page kept %s blocks" % left)
            bar = b.evaluate("hjsearch.longrun.shown().charts[0].bar !== null")
            check(bar, "the charts mark no stretch left out")
            b.evaluate("location.hash = '#block=%d'; hjPage.whenShown()" % (HEAD + 2))
            title = b.evaluate("document.getElementById('blockTitle').textContent")
            check(re.search(r"^Блока %d из .*блок %d$" % (HEAD + 2, HEAD + 1), title) is not None,
                  "block %d is not the first left out: %r" % (HEAD + 2, title))
            # A pattern move in the engine's new words, on the page without a run.
            b.open("file://%s#n=2&x=5,5&step=2&block=4" % os.path.join(build, "hjsearch.html"))
            kind = b.evaluate("document.querySelector('#values td + td').textContent")
            check(kind == PATTERN_WORDS, "a pattern move is %r" % kind)
            check(not b.script_errors(), "script errors: %r" % b.script_errors())
    return 1 if browser.failures else 0


if __name__ == "__main__":
    sys.exit(main())
