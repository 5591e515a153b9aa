"""The catalogue of texts: both languages hold every id, translated, each text naming the same
values in both; every id the sources name is there, and each entry's references name the files
that name it (which decide whether the program, the page or both carry it); the page's scripts
and HTML and the C++ that words the page and the picture hold no text of their own (no Cyrillic
outside comments); and the build's tool refuses a faulty catalogue, telling where.

    python3 catalogue_test.py --source SOURCE_DIR --tool HJ_EMBED_WORDS [--msgfmt MSGFMT]

The PO files are read here by a reader of this test's own, and the tool's JSON is compared with
what it read. With --msgfmt, gettext's own checker passes each file too.
"""

import argparse
import json
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "words"))
import references  # noqa: E402

failures = []
NAME = re.compile(r"\{([a-z0-9_]+)\}")
CYRILLIC = re.compile("[\u0400-\u04ff]")


def check(condition, text):
    if not condition:
        failures.append(text)
        print("FAIL", text)
    return condition


def read_po(path):
    """{msgid: msgstr} of a PO file, the header left out; also the fuzzy ids."""
    entries, fuzzy = {}, set()
    entry, field, flags = {}, None, ""

    def finish():
        nonlocal entry, field, flags
        if "msgid" in entry and entry["msgid"]:
            check(entry["msgid"] not in entries, "%s: %s twice" % (path, entry["msgid"]))
            entries[entry["msgid"]] = entry.get("msgstr", "")
            if "fuzzy" in flags:
                fuzzy.add(entry["msgid"])
        entry, field, flags = {}, None, ""

    def unquote(text):
        return json.loads(text)  # the PO escapes used here (\" \\ \n \t) are JSON's

    for line in open(path, encoding="utf-8").read().split("\n"):
        if not line.strip():
            finish()
        elif line.startswith("#,"):
            flags += line
        elif line.startswith("#"):
            continue
        elif line.startswith("msgid "):
            if "msgid" in entry:
                finish()
            field = "msgid"
            entry[field] = unquote(line[6:])
        elif line.startswith("msgstr "):
            field = "msgstr"
            entry[field] = unquote(line[7:])
        elif line.startswith('"') and field:
            entry[field] += unquote(line)
    finish()
    return entries, fuzzy


def catalogue_checks(root):
    russian, ru_fuzzy = read_po(os.path.join(root, "words", "ru.po"))
    english, en_fuzzy = read_po(os.path.join(root, "words", "en.po"))
    check(len(russian) > 0, "no entry in ru.po")
    check(set(russian) == set(english),
          "the languages differ in their ids: only Russian %s, only English %s"
          % (sorted(set(russian) - set(english)), sorted(set(english) - set(russian))))
    check(not ru_fuzzy and not en_fuzzy, "fuzzy entries: %s" % sorted(ru_fuzzy | en_fuzzy))
    for key in sorted(set(russian) & set(english)):
        ru, en = russian[key], english[key]
        check(ru and en, "%s is not translated: %r, %r" % (key, ru, en))
        check(sorted(NAME.findall(ru)) == sorted(NAME.findall(en)),
              "%s names other values in English: %r, %r" % (key, ru, en))
        for language, text in (("ru", ru), ("en", en)):
            check(text.count("{") == text.count("}") == len(NAME.findall(text)),
                  "%s (%s) has a brace that is no value's: %r" % (key, language, text))
            check(text.count("`") % 2 == 0, "%s (%s) has an odd backquote" % (key, language))
        check(not CYRILLIC.search(en), "%s: Cyrillic in the English %r" % (key, en))
    return russian, english


def source_checks(root, russian):
    named = references.names(root, russian)
    for key in sorted(set(named) - set(russian)):
        check(False, "%s name %r, which the catalogue lacks" % (sorted(named[key]), key))
    for language in references.LANGUAGES:
        said = read_references(references.po_path(root, language))
        for key in sorted(russian):
            check(said.get(key, set()) == named.get(key, set()),
                  "%s.po: %s is named by %s, its references say %s (python3 words/references.py)"
                  % (language, key, sorted(named.get(key, [])), sorted(said.get(key, []))))
    # The texts are the catalogue's: the page's files hold none, the C++ none outside comments.
    for path, text in references.sources(root):
        code = text if path.endswith(".html") else references.without_comments(text)
        for number, line in enumerate(code.split("\n"), 1):
            check(not CYRILLIC.search(line), "%s:%d holds a text of its own: %s" % (path, number, line))
    style = open(os.path.join(root, "searchview", "page", "page.css"), encoding="utf-8").read()
    check(not CYRILLIC.search(style), "page.css holds a text of its own")


def read_references(path):
    """{msgid: set of the paths its "#:" lines name}."""
    said, pending = {}, set()
    for line in open(path, encoding="utf-8").read().split("\n"):
        if line.startswith("#:"):
            pending |= set(line[2:].split())
        elif line.startswith("msgid "):
            said[json.loads(line[6:])] = pending
            pending = set()
    return said


def po(language, entries):
    head = ('msgid ""\nmsgstr ""\n"Language: %s\\n"\n"Content-Type: text/plain; charset=UTF-8\\n"\n\n'
            % language)
    return head + "".join(entry + "\n\n" for entry in entries)


def tool_checks(tool):
    # b.title is the page's, c.only the program's, a.quote both's.
    title_ru = '#: a/page.js\nmsgid "b.title"\nmsgstr "Блок {number} из {total}"'
    title_en = '#: a/page.js\nmsgid "b.title"\nmsgstr "Block {number} of {total}"'
    good_ru = [title_ru,
               '#. a comment\n#: a/view.cpp a/page.html\nmsgid "a.quote"\nmsgstr ""\n'
               '"«цитата» \\"в кавычках\\" \\\\ "\n"и </script> & <"',
               '#: a/picture.cpp\n#: a/picture.h\nmsgid "c.only"\nmsgstr "только"']
    good_en = ['#: a/page.html a/view.cpp\nmsgid "a.quote"\nmsgstr "a \\"quote\\" \\\\ and </script> & <"',
               title_en, '#: a/picture.h\nmsgid "c.only"\nmsgstr "only"']
    with tempfile.TemporaryDirectory() as folder:
        def run(ru, en):
            paths = [os.path.join(folder, name) for name in ("ru.po", "en.po", "c.cpp", "w.json")]
            for path in paths[2:]:
                if os.path.exists(path):
                    os.remove(path)
            open(paths[0], "w", encoding="utf-8").write(ru)
            open(paths[1], "w", encoding="utf-8").write(en)
            done = subprocess.run([tool] + paths, capture_output=True, text=True)
            written = [open(p, encoding="utf-8").read() if os.path.exists(p) else None
                       for p in paths[2:]]
            return done.returncode, done.stderr, written

        code, said, (source, words) = run(po("ru", good_ru), po("en", good_en))
        if check(code == 0 and words is not None, "a good catalogue is refused: %s" % said):
            data = json.loads(words)
            check(data == {"ru": {"b.title": "Блок {number} из {total}",
                                  "a.quote": "«цитата» \"в кавычках\" \\ и </script> & <"},
                           "en": {"a.quote": "a \"quote\" \\ and </script> & <",
                                  "b.title": "Block {number} of {total}"}},
                  "the tool's JSON is %r" % data)
            check("</" not in words and "<" not in words and "&" not in words,
                  "the JSON could end the page's element: %s" % words)
            check(list(data["ru"]) == sorted(data["ru"]), "the JSON is not sorted by id")
            check('"b.title"' not in source and source.index('"a.quote"') < source.index('"c.only"')
                  and '"only"' in source and r'"«цитата» \"в кавычках\" \\ и </script> & <"' in source,
                  "the C++ entries are not the program's, sorted by id:\n%s" % source)

        cases = [
            ("an id missing in English", po("ru", good_ru), po("en", [title_en]), "en.po:0: \"a.quote\" is missing"),
            ("an id missing in Russian", po("ru", [title_ru]), po("en", good_en), "ru.po:0: \"a.quote\" is missing"),
            ("a value named otherwise", po("ru", [title_ru]), po("en", [title_en.replace("{number}", "{n}")]),
             "names other values"),
            ("a value left out", po("ru", [title_ru]), po("en", [title_en.replace(" of {total}", "")]),
             "names other values"),
            ("a value twice in one language only", po("ru", [title_ru]), po("en", [title_en.replace('{total}"', '{total} {total}"')]),
             "names other values"),
            ("an untranslated text", po("ru", [title_ru]), po("en", ['#: a/page.js\nmsgid "b.title"\nmsgstr ""']),
             "is not translated"),
            ("a fuzzy text", po("ru", [title_ru]), po("en", ["#, fuzzy\n" + title_en]), "is marked fuzzy"),
            ("an id twice", po("ru", [title_ru, title_ru]), po("en", [title_en]), "ru.po:11: \"b.title\" is there twice"),
            ("a text no source names", po("ru", [title_ru.replace("#: a/page.js", "#:")]), po("en", [title_en]),
             "is named by no source file"),
            ("a text named by other files", po("ru", [title_ru]), po("en", [title_en.replace("page.js", "page.cpp")]),
             "is named by other files than in"),
            ("a brace left open", po("ru", [title_ru.replace("{number}", "{number")]), po("en", [title_en]),
             "without its '}'"),
            ("a stray closing brace", po("ru", [title_ru.replace("{number}", "number}")]), po("en", [title_en]),
             "without its '{'"),
            ("an escape PO lacks", po("ru", [title_ru.replace("Блок", "Блок \\q")]), po("en", [title_en]),
             "unknown escape"),
            ("a line that is not PO", po("ru", [title_ru, 'msgid "c"\nmsgtext "x"']), po("en", [title_en]),
             "not a line of a PO file"),
        ]
        for name, ru, en, message in cases:
            code, said, written = run(ru, en)
            check(code == 1 and written == [None, None] and message in said,
                  "%s: exit %d, wrote %s, said %r" % (name, code, written != [None, None], said))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--tool", required=True)
    parser.add_argument("--json", required=True, help="the catalogue the build made for the page")
    parser.add_argument("--msgfmt")
    args = parser.parse_args()
    russian, english = catalogue_checks(args.source)
    source_checks(args.source, russian)
    # The page's catalogue: every text the page's files name, in both languages.
    built = json.load(open(args.json, encoding="utf-8"))
    page = {key for key, paths in references.names(args.source, russian).items()
            if any(p.endswith((".js", ".html")) for p in paths)}
    check(built == {"ru": {k: russian[k] for k in page}, "en": {k: english[k] for k in page}},
          "the build's catalogue for the page is not the PO files' texts the page names")
    tool_checks(args.tool)
    if args.msgfmt:
        for language in ("ru", "en"):
            done = subprocess.run([args.msgfmt, "--check", "-o", os.devnull,
                                   os.path.join(args.source, "words", language + ".po")],
                                  capture_output=True, text=True)
            check(done.returncode == 0, "msgfmt refuses %s.po: %s" % (language, done.stderr))
    print("%d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
