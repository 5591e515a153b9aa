"""The page as a teacher uses it, in headless Chromium: the path unfolds block by block, each
block says what it did and why with the search's own numbers, against the program's transcript
of the same run.

    python3 teach_browser_test.py --binary HJSEARCH [--shots DIR]

Exits 77 (skipped) when Chromium is not installed; with --shots it leaves screenshots in DIR.
"""

import os
import re
import sys
import tempfile

import browser
import run_views

SMALL = ["2", "5", "5", "2"]

from browser import check, failures  # noqa: E402


def panel(b):
    """What the block panel and the plane show of the current block."""
    return b.evaluate("""({
        number: hjPage.number(), index: hjPage.index(), kept: hjPage.run().kept,
        drawn: hjPage.drawn(), view: hjPage.view(),
        decision: document.getElementById('decision').textContent,
        exact: document.getElementById('decision').title,
        cost: document.getElementById('cost').textContent,
        trials: Array.from(document.querySelectorAll('#trials li'),
                           (li) => ({kind: li.className, text: li.textContent,
                                   exact: Array.from(li.querySelectorAll('.num'),
                                                     (s) => s.dataset.exact)})),
        values: """ + browser.VALUES + """})""")


def reading(b, value):
    return b.evaluate("hjPage.reading(%r)" % float(value))


def colour_near(b, state, x1, x2, rgb, size=24):
    """How many pixels of about this colour the plane shows around the point (x1, x2)."""
    view = state["view"]
    px = view["width"] / 2 + (x1 - view["cx"]) * view["width"] / view["w"]
    py = view["height"] / 2 - (x2 - view["cy"]) * view["width"] / view["w"]
    return b.evaluate("""(() => {
        const c = document.getElementById('plane'), r = window.devicePixelRatio || 1;
        const s = %d, x0 = Math.round(%f * r) - s, y0 = Math.round(%f * r) - s;
        const d = c.getContext('2d').getImageData(x0, y0, 2 * s, 2 * s).data;
        let n = 0;
        const near = (a, b) => Math.abs(a - b) <= 40;
        for (let i = 0; i < d.length; i += 4) n += near(d[i], %d) && near(d[i + 1], %d) && near(d[i + 2], %d);
        return n; })()""" % ((size, px, py) + rgb))


FOUND = (0x00, 0x50, 0xff)
REJECTED = (0xc5, 0x1b, 0x7d)


def unfolding(b, url, total):
    """At block 1 neither a later point nor the point found is drawn; at the last block the
    point found is; «весь путь» draws the whole path from any block."""
    b.open(url + "#block=%d" % total)
    last = panel(b)
    found = (float(last["values"]["базисная x1"]), float(last["values"]["базисная x2"]))
    check(last["drawn"]["found"] and last["drawn"]["pathTo"] == last["kept"] - 1,
          "the last block draws %r" % last["drawn"])
    check(colour_near(b, last, *found, FOUND) > 20, "the last block: no point found drawn")

    b.open(url + "#block=1")
    first = panel(b)
    check(first["number"] == 1 and not first["drawn"]["found"] and first["drawn"]["pathTo"] == 0,
          "block 1 draws %r" % first["drawn"])
    check(colour_near(b, first, *found, FOUND) == 0, "block 1: the point found is drawn")
    # The later points: no path dot of theirs where the start's surroundings are not.
    b.evaluate("document.getElementById('wholePath').click(), 0")
    whole = panel(b)
    check(whole["number"] == 1 and whole["drawn"]["found"]
          and whole["drawn"]["pathTo"] == whole["kept"] - 1,
          "block 1 with «весь путь» draws %r" % whole["drawn"])
    check(colour_near(b, whole, *found, FOUND) > 20, "«весь путь»: no point found drawn")
    b.evaluate("document.getElementById('wholePath').click(), 0")
    check(panel(b)["drawn"]["pathTo"] == 0, "«весь путь» off again: the path is not cut back")
    for number in (2, 5):
        b.open(url + "#block=%d" % number)
        state = panel(b)
        check(state["drawn"]["pathTo"] == state["index"] and not state["drawn"]["found"]
              and state["drawn"]["base"], "block %d draws %r" % (number, state["drawn"]))


def decisions(b, url, transcript, total, shots):
    """Each block's decision line, trials and cost carry the engine's numbers; a probe shows its
    rejected trial with its value, on the plane and in the panel."""
    kinds_seen = set()
    before = None
    for number in range(1, total + 1):
        b.open(url + "#block=%d" % number)
        state = panel(b)
        kind = transcript[number][0]
        kinds_seen.add(kind)
        where = "block %d" % number
        values = state["values"]
        if before is not None:
            check(state["cost"] == "количество вычислений функции: %s → %s"
                  % (before["values"]["Количество вычислений функции"], values["Количество вычислений функции"]),
                  "%s: the cost %r" % (where, state["cost"]))
        if kind == 0:
            check(state["decision"] == "начальная точка в области: f = "
                  + reading(b, values["Значение функции"]),
                  "%s: the start says %r" % (where, state["decision"]))
        elif kind == 1:
            trials = state["trials"]
            kept = [t for t in trials if t["kind"] == "kept"]
            rejected = [t for t in trials if t["kind"] == "rejected"]
            check(1 <= len(trials) <= 2 and len(kept) <= 1, "%s: the trials %r" % (where, trials))
            # The probe starts from the last block's point, or after a reduction its base point.
            start = before["values"].get("Значение функции",
                                         before["values"]["Значение функции в базисной точке"])
            start_value = reading(b, start)
            for t in trials:
                # The numbers: |step|, the coordinate tried, the value there, the start value.
                if not check(len(t["exact"]) == 4, "%s: the trial's numbers %r" % (where, t)):
                    continue
                step, coordinate, value = (float(v) for v in t["exact"][:3])
                shown = ("f = " if value < 1e38 else "вне области, штраф ") + reading(b, value)
                sign = " < " if t["kind"] == "kept" else " ≥ "
                check(t["text"].endswith(" = " + reading(b, coordinate) + ": " + shown + sign
                                         + start_value + ", "
                                         + ("принят" if t["kind"] == "kept" else "отвергнут"))
                      and step == abs(float(values["Длина шага"])) and t["exact"][3] == start,
                      "%s: the trial %r against the start value %s" % (where, t, start_value))
                check((value < float(start)) == (t["kind"] == "kept"),
                      "%s: the trial %r kept wrongly" % (where, t))
            if kept:
                check(values["Значение функции"] == kept[0]["exact"][2]
                      and state["decision"].endswith(" < " + start_value + ": пробный шаг принят"),
                      "%s: the kept trial %r, the decision %r" % (where, kept, state["decision"]))
            else:
                check(state["decision"] == "в обеих пробах f не ниже %s: x%s не меняется"
                      % (start_value, re.search(r"по x(\d+)", values["Действие"]).group(1)),
                      "%s: the decision %r" % (where, state["decision"]))
            check(state["drawn"]["trials"] == len(trials), "%s: drawn %r" % (where, state["drawn"]))
            if rejected and shots and not os.path.exists(os.path.join(shots, "probe-rejected.png")):
                b.screenshot(os.path.join(shots, "probe-rejected.png"))
        else:
            # The sweep's value is the last probe's, compared with the base value less 1E-8.
            sweep = reading(b, before["values"]["Значение функции"])
            base = reading(b, before["values"]["Значение функции в базисной точке"])
            word = {2: "< %s − 1E-8: поиск по образцу",
                    3: "≥ %s − 1E-8: замена базисной точки (возврат к ней)",
                    4: "≥ %s − 1E-8: шаг "}[kind] % base
            check(state["decision"].startswith(sweep + " " + word),
                  "%s: the decision %r, the sweep's value %s, the base value %s"
                  % (where, state["decision"], sweep, base))
            if kind == 4:
                check(state["decision"].endswith(": шаг %s → %s" % (
                    reading(b, before["values"]["Длина шага"]), reading(b, values["Длина шага"]))),
                      "%s: the reduction %r" % (where, state["decision"]))
        before = state
    check(kinds_seen >= {0, 1, 2, 4}, "the run has blocks of kinds %r" % kinds_seen)
    # The brief's own example: the first pattern move of the (5, 5) run.
    b.open(url + "#block=4")
    check(panel(b)["decision"] == "108 < 300 − 1E-8: поиск по образцу",
          "block 4 says %r" % panel(b)["decision"])
    b.open(url + "#block=2")
    state = panel(b)
    check([t["kind"] for t in state["trials"]] == ["rejected", "kept"],
          "block 2: the trials %r" % state["trials"])
    rejected = state["trials"][0]["exact"][1]
    check(colour_near(b, state, float(rejected), 5.0, REJECTED) > 10,
          "block 2: no rejected trial drawn at x1 = %s" % rejected)


def numbers_for_reading(b, url):
    """Every number shown for reading is the engine's reading form, its exact value in its title,
    and a click shows the exact value in its place and a second the reading form again; the
    trace keeps its own texts, the 39-digit penalty wrapped, not cut off."""
    b.open(url + "#block=4")
    state = b.evaluate("""(() => {
        const nums = Array.from(document.querySelectorAll(
            '#problem .num, #decision .num, #values .num, #scale .num'));
        const shown = nums.map((s) => [s.textContent, s.dataset.exact, s.title]);
        const first = document.querySelector('#decision .num');
        first.click(); const exact = first.textContent; first.click();
        // What the values table says outside its numbers: names, words and the count only.
        const rest = Array.from(document.querySelectorAll('#values tr'), (tr) => {
            const cell = tr.cells[1].cloneNode(true);
            cell.querySelectorAll('.num').forEach((s) => s.remove());
            return [tr.cells[0].textContent, cell.textContent]; });
        const trace = document.getElementById('trace');
        const said = Array.from(document.querySelectorAll('#problem .num, #decision .num'),
                                (s) => s.textContent);
        return {shown, said, exact, again: first.textContent, rest, decision: first.parentNode.title,
                trace: [trace.textContent, trace.scrollWidth, trace.clientWidth]}; })()""")
    check(len(state["shown"]) >= 10, "few numbers for reading: %r" % state["shown"])
    for text, exact, title in state["shown"]:
        check(text == reading(b, exact) and title == "точно: " + exact,
              "the number %r, exact %r, titled %r" % (text, exact, title))
    check(state["said"] == ["1.7E38", "1E-8", "108", "300", "1E-8"],
          "the header's and the decision's numbers %r" % state["said"])
    check(state["exact"] == "108" and state["again"] == "108", "a click shows %r, a second %r"
          % (state["exact"], state["again"]))
    check(state["decision"].startswith("сравнение с d = базисное значение − порог")
          and re.search(r"d = 299\.99999999\d*$", state["decision"]),
          "the pattern move's comparison %r" % state["decision"])
    for name, rest in state["rest"]:
        check(name == "Количество вычислений функции" or not re.search(r"(?<!x)\d", rest),
              "the row %r holds a number %r not for reading" % (name, rest))
    trace, wide, width = state["trace"]
    check("170000000000000000000000000000000000000.000" in trace and wide <= width,
          "the trace %r is %d pixels wide in %d" % (trace, wide, width))


def negative_step(b, folder, binary):
    """With a negative step the trials read by the way the coordinate went: x1 − 2 first."""
    page, picture = os.path.join(folder, "negative.html"), os.path.join(folder, "negative.svg")
    check(run_views.run_program(binary, ["2", "5", "5", "-2"], page, picture)[1] == 0,
          "the run with step -2 failed")
    for number, kind, trials in [
            (2, "пробный шаг по x1 (x1 − 2)", ["x1 − 2 = 3: f = 212 < 300, принят"]),
            (5, "пробный шаг по x1 (x1 + 2)", ["x1 − 2 = -1: вне области, штраф 1.7E38 ≥ 1.7E38,"
                                               " отвергнут", "x1 + 2 = 3: f = 44 < 1.7E38, принят"])]:
        b.open("file://" + page + "#block=%d" % number)
        state = panel(b)
        check(state["values"]["Действие"] == kind and [t["text"] for t in state["trials"]] == trials,
              "step -2, block %d: %r, the trials %r" % (number, state["values"]["Действие"],
                                                        state["trials"]))


def texts(b):
    return b.evaluate("""Object.fromEntries(['problem', 'typed', 'ending', 'distance', 'report',
        'explanation', 'error'].map((id) => [id, document.getElementById(id).textContent])
        .concat([['result', !document.getElementById('result').hidden]]))""")


def problem_and_result(b, url, total):
    """The header states the problem and the inputs as typed; the result and its distance from
    the constrained minimum appear at the last block only, in the engine's numbers."""
    b.open(url + "#block=1")
    t = texts(b)
    check(t["problem"] == "Задача: найти минимум f(x) = 3·x1² + 4·x1·x2 + 5·x2² при ограничениях"
          " x1 ≥ 0, x2 ≥ 0, x1 + x2 ≥ 4; вне допустимой области значение f заменяется штрафом 1.7E38;"
          " порог сравнения 1E-8.", "the problem reads %r" % t["problem"])
    check(t["typed"] == "Исходные данные (как введены): число переменных 2; начальная точка (5; 5);"
          " длина шага 2.",
          "the inputs read %r" % t["typed"])
    check(not t["result"], "block 1 shows the result")
    b.open(url + "#block=%d" % total)
    t, state = texts(b), panel(b)
    x1, x2 = float(state["values"]["базисная x1"]), float(state["values"]["базисная x2"])
    value = float(state["values"]["Значение функции в базисной точке"])
    distance = ((x1 - 3) ** 2 + (x2 - 1) ** 2) ** 0.5
    match = re.fullmatch(r"До точного минимума \(3, 1\), где f = 44: расстояние \|x − \(3, 1\)\| ="
                         r" (\S+), разность f − 44 = (\S+)", t["distance"])
    check(t["result"] and match and t["report"].startswith("Минимум найден"),
          "the last block's result %r" % t)
    if match:
        check(match.group(1) == reading(b, distance) and match.group(2) == reading(b, value - 44),
              "the distance %r, from the values shown %r and %r"
              % (t["distance"], reading(b, distance), reading(b, value - 44)))


def other_runs(b, folder, binary):
    """A start stuck outside the region ends with a plain note; a run that overflows shows its
    start and its explanation, and no point found."""
    page, picture = os.path.join(folder, "outside.html"), os.path.join(folder, "outside.svg")
    lines, code = run_views.run_program(binary, ["2", "-5", "-5", "1"], page, picture)
    check(code == 0 and "Минимум найден" in "\n".join(lines), "the run from (-5, -5) ended %d" % code)
    b.open("file://" + page + "#block=1000000")
    t = texts(b)
    check(t["ending"].startswith("Поиск завершён, но допустимая точка не найдена")
          and t["distance"].startswith("Допустимая точка не найдена")
          and t["report"].startswith("Минимум найден"), "the run from (-5, -5) says %r" % t)
    b.open("file://" + page + "#block=1")
    check(panel(b)["decision"] == "начальная точка вне области: штраф 1.7E38",
          "the start outside says %r" % panel(b)["decision"])

    page, picture = os.path.join(folder, "overflow.html"), os.path.join(folder, "overflow.svg")
    code = run_views.run_program(binary, ["2", "5E18", "0", "1E19"], page, picture)[1]
    check(code == 205, "the overflowing run exits %d" % code)
    b.open("file://" + page + "#block=1")
    t, state = texts(b), panel(b)
    check(t["typed"] == "Исходные данные (как введены): число переменных 2; начальная точка"
          " (5E18; 0); длина шага 1E19."
          and t["explanation"] and not t["result"] and not state["drawn"]["found"],
          "the overflowing run shows %r, draws %r" % (t, state["drawn"]))


def keys(b, url, transcript, total):
    """PageDown and PageUp step; S, P and R go to the next sweep, pattern move and step
    reduction (with Shift the one before), by the key's place whatever letter it types; Space
    plays and pauses, also with a button focused, which it does not press."""
    kind_of = {n: transcript[n][0] for n in transcript}
    first = {k: min(n for n in kind_of if kind_of[n] == k) for k in (2, 4)}
    b.open(url + "#block=1")
    for key, code, key_code, shift, expected in [
            ("PageDown", "PageDown", 34, False, 2), ("PageDown", "PageDown", 34, False, 3),
            ("PageUp", "PageUp", 33, False, 2),
            ("з", "KeyP", 80, False, first[2]),  # a Russian layout types «з» there
            ("P", "KeyP", 80, True, first[2]),
            ("к", "KeyR", 82, False, first[4]), ("ы", "KeyS", 83, False, first[4] + 1),
            ("Ы", "KeyS", 83, True, 11), ("End", "End", 35, False, total),
            ("R", "KeyR", 82, True, max(n for n in kind_of if kind_of[n] == 4 and n < total))]:
        b.key(key, code, key_code, shift=shift)
        number = panel(b)["number"]
        check(number == expected, "%s%s (%s) went to block %r, not %r"
              % ("Shift+" if shift else "", code, key, number, expected))
    # The run: 1 start, 2 and 3 probes, 4 a pattern move, …, 7 a pattern move, 10 a return to the
    # base point, 11 and 12 probes, 13 the first step reduction, 14 a probe of x1.
    check((kind_of[7], kind_of[10], kind_of[11], first[4], kind_of[14]) == (2, 3, 1, 13, 1),
          "the run's blocks are not as the test reads them")
    b.open(url + "#block=3")
    b.evaluate("document.getElementById('speed').value = '1', document.getElementById('next').focus(), 0")
    play = "document.getElementById('play').textContent"
    b.key(" ", "Space", 32)
    playing, number = b.evaluate(play), panel(b)["number"]
    b.key(" ", "Space", 32)
    check(playing == "⏸ Пауза" and b.evaluate(play) == "▶ Пуск" and number == 3,
          "Space on a focused button: %r at block %r, then %r" % (playing, number, b.evaluate(play)))
    b.evaluate("document.getElementById('step').focus(), 0")
    b.key(" ", "Space", 32)
    check(b.evaluate(play) == "▶ Пуск", "Space in a text field plays")
    # The buttons go where the keys do.
    b.open(url + "#block=1")
    for button, expected in [("nextPattern", first[2]), ("nextReduce", first[4]),
                             ("prevSweep", 11), ("prevPattern", 7)]:
        b.evaluate("document.getElementById(%r).click(), 0" % button)
        check(panel(b)["number"] == expected, "%s went to block %r" % (button, panel(b)["number"]))


def text_sizes(b, url):
    """Text for a projector: at least 16 px everywhere, the trace at least 18 px."""
    b.open(url + "#block=2")
    small = b.evaluate("""Array.from(document.querySelectorAll('body *'))
        .filter((e) => e.childNodes.length && Array.from(e.childNodes).some(
            (c) => c.nodeType === 3 && c.textContent.trim()) && e.getClientRects().length)
        .map((e) => [e.id || e.tagName, parseFloat(getComputedStyle(e).fontSize)])
        .filter(([, size]) => size < 16)""")
    check(not small, "text under 16 px: %r" % small[:5])
    trace = b.evaluate("parseFloat(getComputedStyle(document.getElementById('trace')).fontSize)")
    check(trace >= 18, "the trace at %r px" % trace)


def main():
    args = browser.arguments()
    if args is None:
        return browser.SKIP
    with tempfile.TemporaryDirectory() as folder, browser.Browser(1280, 720) as b:
        page, picture = os.path.join(folder, "small.html"), os.path.join(folder, "small.svg")
        transcript, total, _ = run_views.transcript_blocks(
            run_views.run_program(args.binary, SMALL, page, picture)[0], 2)
        url = "file://" + page
        unfolding(b, url, total)
        decisions(b, url, transcript, total, args.shots)
        problem_and_result(b, url, total)
        numbers_for_reading(b, url)
        keys(b, url, transcript, total)
        text_sizes(b, url)
        other_runs(b, folder, args.binary)
        negative_step(b, folder, args.binary)
        check(not b.script_errors(), "script errors %r" % b.script_errors())
    print("%d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
