#!/usr/bin/env python3
"""The folder check on the source tree, and on small trees that each hold one fault it must find."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import folder_graph  # noqa: E402

TOP = os.environ.get("HJ_SOURCE_DIR", "")


def tree(files):
    """A scratch tree of `files` ({path: text}); returns its top."""
    top = tempfile.mkdtemp()
    for path, text in files.items():
        os.makedirs(os.path.join(top, os.path.dirname(path)), exist_ok=True)
        with open(os.path.join(top, path), "w", encoding="utf-8") as file:
            file.write(text)
    return top


class FolderGraph(unittest.TestCase):
    def test_the_source_tree_keeps_to_the_table(self):
        graph = folder_graph.include_graph(TOP)
        self.assertEqual(folder_graph.faults(graph), [])
        # The console writes the number texts it is given; it knows nothing of the Real.
        self.assertNotIn("real", graph["console"])
        self.assertNotIn("numtext", graph["console"])
        for folder, edges in graph.items():
            self.assertNotIn("app", edges, folder)

    def test_faults_are_found(self):
        cases = [
            ("console includes real", {"console/screen.cpp": '#include "real/real.h"\n'},
             "console/ may not include real/: console/screen.cpp"),
            ("a header reaches up into app", {"optim/search.h": '  # include "app/program.h"\n'},
             "optim/ may not include app/: optim/search.h"),
            ("a new folder", {"newpart/a.h": '#include "real/real.h"\n'},
             "newpart/ is not in the table of folders: say what it may include"),
        ]
        for name, files, fault in cases:
            with self.subTest(name):
                top = tree(files)
                self.assertEqual(folder_graph.faults(folder_graph.include_graph(top)), [fault])

    def test_allowed_and_outside_includes_pass(self):
        top = tree({
            "console/screen.cpp": '#include "platform/machine.h"\n#include "console/screen.h"\n'
                                  '#include <cstdio>\n// #include "real/real.h" in a comment\n',
            "tests/console/screen_test.cpp": '#include "real/real.h"\n#include "app/program.h"\n',
            # A build folder inside the tree, as debhelper makes one, with its generated sources.
            "obj-x86_64-linux-gnu/CMakeCache.txt": "",
            "obj-x86_64-linux-gnu/words/catalogue.cpp": '#include "app/program.h"\n',
        })
        # The commented line is no include: only lines that begin with the directive count.
        self.assertEqual(folder_graph.faults(folder_graph.include_graph(top)), [])


if __name__ == "__main__":
    unittest.main()
