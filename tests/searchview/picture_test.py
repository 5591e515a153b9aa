"""The picture as a handout: what --svg writes for finished, stuck, overflowing, one-variable and
three-variable runs, read as XML, and rendered in headless Chromium where it is installed.

Each picture must carry its title, the problem, the run's inputs as they were typed, the result
(the report's lines, or a plain note when the point is not feasible or the search overflowed),
axes with ticks and values, and a legend naming every mark drawn; its lines and shading must
stand out from the white region and the shading outside it by at least 3:1.

    python3 picture_test.py --binary BUILD/app/hjsearch
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile
from xml.etree import ElementTree

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402

SVG = "{http://www.w3.org/2000/svg}"
FAILURES = []


def check(condition, text):
    if not condition:
        FAILURES.append(text)
        print("FAIL:", text)



def texts(element):
    return ["".join(t.itertext()) for t in element.iter(SVG + "text")]


def by_id(root, name):
    for e in root.iter():
        if e.get("id") == name:
            return e
    return None


# (inputs, what the column must say, what it must not, whether the point found is drawn, legend
# entries that must be there)
CASES = [
    (["2", "5", "5", "2"],
     ["Число переменных: 2", "Начальная точка: x1 = 5, x2 = 5", "Длина шага: 2",
      "Минимум найден", "x(1)=3.000", "Минимум функции равен 44.000",
      "Количество вычислений функции равно 74", "расстояние |x − (3, 1)| = 0, разность f − 44 = 0"],
     ["не найдена"], True,
     ["начальная точка", "пробные шаги и принятые точки", "поиск по образцу",
      "найденная точка минимума", "линии уровня f",
      "граница допустимой области", "вне области: значение f заменяется штрафом 1.7E38"]),
    # The inputs as typed, though 13.1899 and 1E-5 are not exact in binary.
    (["2", "53", "83", "13.1899"], ["x1 = 53, x2 = 83", "Длина шага: 13.1899"], [], True,
     ["замена базисной точки"]),
    (["2", "4", "4", "1E-5"], ["Длина шага: 1E-5"], [], True, []),
    # A path a few steps wide around 3 and 1, and a graph as narrow around 4: the ticks need
    # more than the reading form's four digits.
    (["2", "3.0001", "1.0001", "1E-5"], ["x1 = 3.0001, x2 = 1.0001"], [], True, []),
    (["1", "4.00001", "1E-6"], ["x1 = 4.00001"], [], True, []),
    # Stuck outside the region: the report as it stands, and a note beside it.
    (["2", "1", "1", "1"],
     ["Минимум найден", "Допустимая точка не найдена"], ["найденная точка минимума"], True,
     ["точка, где поиск остановился"]),
    # An overflow in the first probe: the start, what overflowed, no point found.
    (["2", "5E18", "0", "1E19"],
     ["Начальная точка: x1 = 5E18, x2 = 0", "Длина шага: 1E19", "переполнение",
      "Причина: переполнение при вычислении функции", "Точка минимума не найдена."],
     ["Минимум найден", "hjsearch:"], False, ["начальная точка"]),
    # An overflow in the first evaluation: no block at all, yet the inputs are known.
    (["2", "1E38", "1E38", "1"],
     ["Начальная точка: x1 = 1E38, x2 = 1E38", "Точка минимума не найдена."], ["Минимум найден"],
     False, ["граница допустимой области"]),
    (["1", "7", "1"], ["Начальная точка: x1 = 7", "x(1)=4.000"], ["линии уровня"], True,
     ["график f по x1 (x2 = 0)", "вне области: значение f заменяется штрафом 1.7E38"]),
    (["3", "1", "9", "-4", "0.5"], ["x3 = -4", "Переменная x3 не входит в f"], [], True, []),
    (["4", "1", "9", "-4", "2", "0.5"], ["Переменные x3 … x4 не входят в f"], [], True, []),
]


def check_picture(path, inputs, says, never, found, legend):
    where = " ".join(inputs)
    root = ElementTree.parse(path).getroot()
    check(root.tag == SVG + "svg", "%s: the root is %s" % (where, root.tag))
    title = root.find(SVG + "title")
    check(title is not None and "Хука-Дживса" in title.text, "%s: no title" % where)
    all_texts = texts(root)
    joined = " ".join(all_texts)
    check("Хука-Дживса" in all_texts[0], "%s: the title is not shown" % where)
    check("f = 3·x1² + 4·x1·x2 + 5·x2²" in joined and "x1 + x2 ≥ 4" in joined,
          "%s: the problem is not stated" % where)
    column = " ".join(texts(by_id(root, "column")))
    # The column's wrapped lines joined again, so that a phrase broken over two lines is found.
    for phrase in says:
        check(phrase in column, "%s: the column does not say %r: %r" % (where, phrase, column))
    for phrase in never:
        check(phrase not in column, "%s: the column says %r" % (where, phrase))
    check((by_id(root, "found") is not None) == found,
          "%s: the point found is %sdrawn" % (where, "not " if found else ""))
    entries = [" ".join(texts(g)) for g in root.iter(SVG + "g") if g.get("class") == "legend-entry"]
    for name in legend:
        check(any(e.startswith(name) for e in entries), "%s: no legend entry %r in %r"
              % (where, name, entries))
    # Every mark drawn has its entry.
    marks = {"start": "начальная точка", "patterns": "поиск по образцу",
             "returns": "замена базисной точки", "contours": "линии уровня f",
             "curve": "график f по x1", "boundaries": "граница допустимой области"}
    for mark, name in marks.items():
        e = by_id(root, mark)
        if e is not None and (e.tag != SVG + "path" or e.get("d")):
            check(any(x.startswith(name) for x in entries), "%s: %s drawn without its entry"
                  % (where, mark))
    # Axes: ticks with values on both.
    axes = texts(by_id(root, "axes"))
    check(len(axes) >= 2 + 4, "%s: the axes carry %r" % (where, axes))
    # Neighbouring ticks read apart on each axis, however narrow the view.
    for anchor in ("middle", "end"):
        ticks = ["".join(t.itertext()) for t in by_id(root, "axes").iter(SVG + "text")
                 if t.get("text-anchor") == anchor and t.get("font-style") != "italic"]
        check(len(ticks) >= 2 and len(set(ticks)) == len(ticks),
              "%s: the ticks along one axis read %r" % (where, ticks))
    # Contours: at least five with their values, on the plane of two or more variables.
    labels = by_id(root, "contour-labels")
    if inputs[0] != "1":
        values = texts(labels)
        check(len(values) >= 5, "%s: %d labelled contours" % (where, len(values)))
        check(all(re.fullmatch(r"-?\d+(\.\d+)?(E-?\d+)?", v) for v in values),
              "%s: contour labels %r" % (where, values))
    else:
        check(labels is None and by_id(root, "curve") is not None,
              "%s: one variable draws no contour, but the graph of f" % where)
    # Contrast: every line and the hatching against the region's white and the shading outside.
    pattern = root.find(".//%sdefs/%spattern" % (SVG, SVG))
    shading = pattern.find(SVG + "rect").get("fill")
    colours = {"hatching": pattern.find(SVG + "path").get("stroke")}
    for e in root.iter():
        if e.get("id") in ("contours", "boundaries", "probes", "patterns", "returns", "curve",
                           "start", "points", "found", "contour-labels"):
            colours[e.get("id")] = e.get("stroke") if e.get("fill") in ("none", None) or \
                e.get("id") == "found" else e.get("fill")
            if e.get("id") == "contour-labels":
                colours["contour-labels"] = e.get("fill")
    for name, colour in colours.items():
        for background in ("#ffffff", shading):
            ratio = browser.contrast(colour, background)
            check(ratio >= 3, "%s: %s %s against %s: %.2f:1" % (where, name, colour, background,
                                                                 ratio))
    return root


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--shots")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as folder:
        pictures = []
        for i, (inputs, says, never, found, legend) in enumerate(CASES):
            path = os.path.join(folder, "picture%d.svg" % i)
            run = subprocess.run([args.binary, "--svg", path], input="\n".join(inputs) + "\n",
                                 capture_output=True, text=True, timeout=300)
            check(run.returncode in (0, 205), "%r exits %d" % (inputs, run.returncode))
            check_picture(path, inputs, says, never, found, legend)
            # The description says how the run ended as the column does: a point outside the
            # region is no minimum found.
            desc = ElementTree.parse(path).getroot().findtext("{http://www.w3.org/2000/svg}desc")
            check(("минимум найден" in desc) == ("Допустимая точка не найдена" not in says
                                                 and found),
                  "%r: the description %r" % (inputs, desc))
            pictures.append((path, inputs))
        if browser.find_chromium() is None:
            print("chromium is not installed: the pictures were not rendered")
        else:
            with browser.Browser() as b:
                for path, inputs in pictures:
                    b.open("file://" + path)
                    shown = b.evaluate("""(() => { const e = document.documentElement;
                        const box = e.getBBox();
                        return {ns: e.namespaceURI, width: box.width, height: box.height,
                                legend: document.querySelectorAll('.legend-entry').length,
                                column: document.getElementById('column').getBBox().width};
                        })()""")
                    check(shown["ns"] == "http://www.w3.org/2000/svg" and shown["width"] > 1000
                          and shown["legend"] >= 3 and shown["column"] > 200,
                          "%r renders as %r" % (inputs, shown))
                    # Nothing drawn beyond the picture's own width.
                    width = float(ElementTree.parse(path).getroot().get("width"))
                    check(shown["width"] <= width + 1, "%r: drawn %.0f wide in a picture %.0f wide"
                          % (inputs, shown["width"], width))
                    check(not b.script_errors(), "%r: errors %r" % (inputs, b.script_errors()))
                    if args.shots:
                        b.screenshot(os.path.join(args.shots, "picture-%s.png" % "-".join(inputs)))
    if FAILURES:
        print("%d failures" % len(FAILURES))
        return 1
    print("all pictures as expected")
    return 0


if __name__ == "__main__":
    sys.exit(main())
