#!/usr/bin/env python3
"""The include graph between the program's folders, checked against the folders each may use.

Every file includes others by their path from the top of the tree ("real/real.h"), so the folder
of an include is its first part. A folder may include its own files and those of the folders
below it in ALLOWED; `app/` is at the top and nothing includes it. With --graph the graph is
printed, one folder a line with the folders it includes.
"""

import argparse
import os
import re
import sys

# The folders each folder may include, besides its own.
ALLOWED = {
    "platform": set(),
    "faultpoint": set(),
    "lineedit": set(),
    "words": set(),
    "real": {"platform"},
    "numtext": {"platform", "real"},
    "console": {"platform", "faultpoint", "lineedit"},
    "optim": {"platform", "real", "numtext"},
    "tracetext": {"platform", "real", "numtext", "optim"},
    "dialogue": {"platform", "real", "numtext", "optim", "lineedit"},
    "blocktable": {"platform", "faultpoint", "real", "numtext", "optim", "tracetext"},
    "outfile": {"platform", "console"},
    "grid": {"platform", "real", "numtext", "optim"},
    "searchview": {"platform", "real", "numtext", "optim", "tracetext", "dialogue", "blocktable",
                   "words"},
    "engine": {"platform", "lineedit", "real", "numtext", "optim", "tracetext", "dialogue",
               "blocktable", "searchview", "words"},
    "app": {"platform", "real", "numtext", "console", "optim", "tracetext", "dialogue",
            "blocktable", "outfile", "grid", "searchview"},
}

# Folders that are not the program's: its tests, benchmarks and fuzz targets may include any.
OUTSIDE = {"tests", "bench", "fuzz", "build", "cmake", "debian", "docs"}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"/]+)/', re.MULTILINE)


def include_graph(top):
    """{folder: {included folder: [file, ...]}} for the C++ files of each folder of `top`."""
    graph = {}
    for folder in sorted(os.listdir(top)):
        path = os.path.join(top, folder)
        if folder.startswith(".") or folder in OUTSIDE or not os.path.isdir(path):
            continue
        # A build folder made inside the tree (debhelper's obj-<triplet>, say) is not the program's.
        if os.path.exists(os.path.join(path, "CMakeCache.txt")):
            continue
        edges = graph.setdefault(folder, {})
        for root, _, files in os.walk(path):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                file = os.path.join(root, name)
                with open(file, encoding="utf-8") as text:
                    for included in INCLUDE.findall(text.read()):
                        if included != folder:
                            edges.setdefault(included, []).append(os.path.relpath(file, top))
    return graph


def faults(graph):
    """The includes ALLOWED does not permit, as lines to print."""
    lines = []
    for folder, edges in graph.items():
        if folder not in ALLOWED:
            lines.append(f"{folder}/ is not in the table of folders: say what it may include")
            continue
        for included, files in sorted(edges.items()):
            if included not in ALLOWED[folder]:
                lines.append(f"{folder}/ may not include {included}/: {', '.join(files)}")
    return lines


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("top", help="the top of the source tree")
    parser.add_argument("--graph", action="store_true", help="print the include graph")
    args = parser.parse_args()
    graph = include_graph(args.top)
    if args.graph:
        for folder, edges in graph.items():
            print(f"{folder} -> {' '.join(sorted(edges)) or '(nothing)'}")
    found = faults(graph)
    for line in found:
        print(line, file=sys.stderr)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
