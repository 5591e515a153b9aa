"""The page in the reader's language, in headless Chromium: opened with lang=en in its address its
labels, titles and sentences are the English of the catalogue while the trace and the report stay
the program's Russian, and the address keeps the language as the reader steps; without lang, or
with a language the catalogue lacks, the page is Russian. Runs of one, two and three variables
(the graph, the plane and the strip), on the page without a run of its own and on a run's page.

    python3 words_browser_test.py --binary HJSEARCH --page HJSEARCH_HTML --words WORDS_JSON [--shots DIR]

With --shots it leaves 1280 × 720 screenshots of the (5, 5), step 2 run at blocks 2, 4 and the
last, in each language, in DIR. Exits 77 (skipped) when Chromium is not installed.
"""

import json
import os
import re
import subprocess
import sys
import tempfile

import browser
import run_views

from browser import check, failures

# The program's own output on the page, which stays in its Russian.
OWN_OUTPUT = ["trace", "report", "explanation", "error"]

# A script expression: what the page says in words outside the program's own output: its text
# nodes, the titles and the names for a screen reader, the document's title; hidden elements too.
SAID = """(() => {
  const own = %s.map((id) => document.getElementById(id));
  const texts = [document.title];
  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    if (node.parentElement.closest('script') || own.some((o) => o.contains(node))) continue;
    if (node.textContent.trim()) texts.push(node.textContent.trim());
  }
  for (const e of document.querySelectorAll('[title], [aria-label]')) {
    if (own.some((o) => o.contains(e))) continue;
    texts.push(e.title || '', e.getAttribute('aria-label') || '');
  }
  return texts.filter((t) => t);
})()""" % json.dumps(OWN_OUTPUT)

# The page's labelled elements: [id of the text, its text, its title, its name for a screen reader].
LABELS = """Array.from(document.querySelectorAll('[data-word], [data-word-title], [data-word-label]'),
  (e) => [e.dataset.word || '', e.dataset.word ? e.textContent : '', e.dataset.wordTitle || '',
          e.title, e.dataset.wordLabel || '', e.getAttribute('aria-label') || ''])"""

CYRILLIC = re.compile("[\u0400-\u04ff]")


def native_transcript(binary, inputs):
    out = subprocess.run([binary], input="".join(x + "\n" for x in inputs).encode(),
                         stdout=subprocess.PIPE, env=run_views.ENVIRONMENT, timeout=60, check=True)
    return out.stdout.decode("utf-8").replace("\r\n", "\n")


def labels_are(b, texts, where):
    """Every labelled element says the catalogue's text of its id in that language."""
    for word, text, word_title, title, word_label, label in b.evaluate(LABELS):
        if word:
            check(text == texts[word].replace("`", ""), "%s: [%s] says %r" % (where, word, text))
        if word_title:
            check(title == texts[word_title], "%s: the title [%s] is %r" % (where, word_title, title))
        if word_label:
            check(label == texts[word_label], "%s: the name [%s] is %r" % (where, word_label, label))


def english_page(b, url, inputs, catalogue, transcript, where):
    """The page at `url` (with lang=en): English everywhere but in the program's output."""
    english, ids = catalogue["en"], set(catalogue["en"])
    check(b.evaluate("document.documentElement.lang") == "en", "%s: the page's language is not en" % where)
    check(b.evaluate("document.title") == english["page.title"], "%s: the title is not English" % where)
    labels_are(b, english, where)
    said = b.evaluate(SAID)
    russian = [t for t in said if CYRILLIC.search(t)]
    check(not russian, "%s: Russian outside the program's output: %r" % (where, russian[:5]))
    missing = [t for t in said if t in ids]
    check(not missing, "%s: ids shown for texts the catalogue lacks: %r" % (where, missing))
    check(not b.script_errors(), "%s: script errors %r" % (where, b.script_errors()))
    # The trace and the report are the program's own, in its Russian.
    trace = b.evaluate("document.getElementById('trace').textContent")
    check(trace and CYRILLIC.search(trace) and trace in transcript,
          "%s: the trace %r is not the program's" % (where, trace))
    report = b.evaluate("document.getElementById('report').textContent")
    check(report.replace("\r\n", "\n") in transcript, "%s: the report is not the program's" % where)


def main():
    def more(p):
        p.add_argument("--page", required=True)
        p.add_argument("--words", required=True)

    args = browser.arguments(more)
    if args is None:
        return browser.SKIP
    catalogue = json.load(open(args.words, encoding="utf-8"))
    english, russian = catalogue["en"], catalogue["ru"]
    url = "file://" + os.path.abspath(args.page)
    example = ["2", "5", "5", "2"]
    with browser.Browser(width=1280, height=720) as b:
        # The example at block 2 in English: its labels, its sentences, the program's trace.
        transcript = native_transcript(args.binary, example)
        b.open(url + "#n=2&x=5,5&step=2&block=2&lang=en")
        english_page(b, url, example, catalogue, transcript, "the example in English")
        total = b.evaluate("hjPage.run().total")
        check(b.evaluate("document.getElementById('blockTitle').textContent")
              == "Block 2 of %d" % total, "the block's title is not English")
        names = b.evaluate("Array.from(document.querySelectorAll('#values tr td:first-child'), (td) => td.textContent)")
        # The engine's words (the page's catalogue holds only the page's own texts).
        check(names[:3] == ["Action", "Mode", "Step length"], "the values table's rows are %r" % names)
        check(b.evaluate("document.getElementById('ending').textContent")
              == "The search has finished: the minimum has been found.", "the ending is not English")
        check(b.evaluate("document.getElementById('thinning').textContent")
              == "All the blocks of the run are shown: %d." % total, "the thinning is not English")
        decision = b.evaluate("document.getElementById('decision').textContent")
        check(decision == "f = 212 < 300: trial step accepted", "block 2's decision is %r" % decision)
        # The picture it saves stays the program's Russian --svg, byte for byte.
        with tempfile.TemporaryDirectory() as folder:
            svg = os.path.join(folder, "run.svg")
            subprocess.run([args.binary, "--svg", svg], input=b"2\n5\n5\n2\n", stdout=subprocess.DEVNULL,
                           env=run_views.ENVIRONMENT, timeout=60, check=True)
            picture = open(svg, "rb").read()
        drawn = b.evaluate("""new Promise((done) => { const made = URL.createObjectURL;
            URL.createObjectURL = (blob) => { URL.createObjectURL = made; blob.text().then(done);
                                              return made(blob); };
            document.getElementById('savePicture').click(); })""")
        check(drawn.encode("utf-8") == picture, "in English the saved picture is not the program's --svg")
        # Stepping keeps the language in the address.
        b.evaluate("document.getElementById('next').click()")
        check(b.evaluate("location.hash") == "#n=2&x=5,5&step=2&block=3&lang=en",
              "after a step the address is %r" % b.evaluate("location.hash"))
        check(b.evaluate("document.getElementById('blockTitle').textContent") == "Block 3 of %d" % total,
              "block 3's title is not English")

        # One variable (the graph) and three (the strip) in English.
        for inputs, hash_ in [(["1", "5", "2"], "#n=1&x=5&step=2&block=3&lang=en"),
                              (["3", "1", "2", "3", "1"], "#lang=en&n=3&x=1,2,3&step=1&block=6")]:
            b.open(url + hash_)
            english_page(b, url, inputs, catalogue, native_transcript(args.binary, inputs), hash_)

        # Russian by default, and for a language the catalogue lacks.
        for hash_ in ["#n=2&x=5,5&step=2&block=2", "#n=2&x=5,5&step=2&block=2&lang=de"]:
            b.open(url + hash_)
            check(b.evaluate("document.documentElement.lang") == "ru", "%s: the page is not Russian" % hash_)
            check(b.evaluate("document.title") == russian["page.title"], "%s: the title is not Russian" % hash_)
            labels_are(b, russian, hash_)
            check(b.evaluate("document.getElementById('blockTitle').textContent")
                  == "Блок 2 из %d" % total, "%s: the block's title is not Russian" % hash_)
            check(b.evaluate("document.getElementById('ending').textContent")
                  == "Поиск завершён: минимум найден.", "%s: the ending is not Russian" % hash_)
            b.evaluate("document.getElementById('next').click()")
            check(b.evaluate("location.hash") == "#n=2&x=5,5&step=2&block=3",
                  "%s: after a step the address is %r" % (hash_, b.evaluate("location.hash")))
        # The example at blocks 2, 4 and the last, in each language.
        if args.shots:
            os.makedirs(args.shots, exist_ok=True)
            for lang in ("en", "ru"):
                for block in (2, 4, total):
                    b.open(url + "#n=2&x=5,5&step=2&block=%d" % block + ("&lang=en" if lang == "en" else ""))
                    b.screenshot(os.path.join(args.shots, "example-block%d-%s.png" % (block, lang)))

        # A run's own page keeps the language beside the block.
        with tempfile.TemporaryDirectory() as folder:
            page = os.path.join(folder, "run.html")
            subprocess.run([args.binary, "--html", page], input=b"2\n-3\n2\n-1.5\n",
                           stdout=subprocess.DEVNULL, env=run_views.ENVIRONMENT, timeout=60, check=True)
            b.open("file://" + page + "#lang=en")
            english_page(b, url, ["2", "-3", "2", "-1.5"], catalogue,
                         native_transcript(args.binary, ["2", "-3", "2", "-1.5"]), "a run's page")
            check(b.evaluate("location.hash") == "#block=1&lang=en",
                  "the run's page's address is %r" % b.evaluate("location.hash"))
    print("%d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
