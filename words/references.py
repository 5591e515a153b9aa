"""Which source files name each text of the catalogue, as the PO files' "#:" references say it:
the C++ files that word it (the build puts it in the program's and the engine's table) and the
page's scripts and HTML that show it (the build puts it in the page). After a text is named or no
longer named somewhere, the references are written again with

    python3 words/references.py SOURCE_DIR

A name is a string literal of the form of an id ("kind.start") whose first part is one of the
catalogue's, in the code outside comments, or a data-word attribute of the page's HTML.
"""

import os
import re
import sys

LANGUAGES = ("ru", "en")
FOLDERS = [("searchview", (".cpp", ".h")), ("engine", (".cpp", ".h")), ("words", (".cpp", ".h")),
           ("searchview/page", (".js", ".html"))]
LITERAL = re.compile(r'"([a-z][A-Za-z_0-9]*(?:\.[A-Za-z_0-9]+)*)"|\'([a-z][A-Za-z_0-9]*(?:\.[A-Za-z_0-9]+)*)\'')
ATTRIBUTE = re.compile(r'data-word(?:-title|-label)?="([^"]+)"')
CODE = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)


def po_path(root, language):
    return os.path.join(root, "words", language + ".po")


def sources(root):
    """(path from the root, text) of every file that may name a text."""
    for folder, suffixes in FOLDERS:
        for name in sorted(os.listdir(os.path.join(root, folder))):
            if name.endswith(suffixes):
                path = folder + "/" + name
                yield path, open(os.path.join(root, path), encoding="utf-8").read()


def without_comments(text):
    """The code of a C++ or JavaScript file without its comments (its strings kept)."""
    out, at = [], 0
    for match in CODE.finditer(text):
        out.append(text[at:match.start()])
        if not match.group().startswith("/"):
            out.append(match.group())
        at = match.end()
    out.append(text[at:])
    return "".join(out)


def ids_of(root):
    """The ids of the Russian file, in its order."""
    return re.findall(r'^msgid "(.+)"$', open(po_path(root, "ru"), encoding="utf-8").read(), re.M)


def names(root, ids):
    """{id: set of paths} of the ids the sources name, the catalogue's or not."""
    prefixes = {key.split(".")[0] for key in ids}
    named = {}
    for path, text in sources(root):
        found = [m.group(1) for m in ATTRIBUTE.finditer(text)] if path.endswith(".html") else []
        for match in LITERAL.finditer(without_comments(text) if not path.endswith(".html") else ""):
            key = match.group(1) or match.group(2)
            if key.split(".")[0] in prefixes and ("." in key or key in ids):
                found.append(key)
        for key in found:
            named.setdefault(key, set()).add(path)
    return named


def write(root):
    ids = ids_of(root)
    named = names(root, ids)
    for language in LANGUAGES:
        lines = open(po_path(root, language), encoding="utf-8").read().split("\n")
        out = []
        for line in lines:
            if line.startswith("#:"):
                continue
            match = re.match(r'^msgid "(.+)"$', line)
            if match:
                out.append("#: " + " ".join(sorted(named.get(match.group(1), []))))
            out.append(line)
        open(po_path(root, language), "w", encoding="utf-8").write("\n".join(out))


if __name__ == "__main__":
    write(sys.argv[1] if len(sys.argv) > 1 else ".")
