"""Play in headless Chromium: at 1000 blocks a second the page advances by batches, one draw an
animation frame, never ahead of the clock; a pause, by the button or by Space, stops it before
the next frame, and the address then names the block shown. How well it keeps up with the clock
is measured by bench/page_play.py.

    python3 play_browser_test.py --binary HJSEARCH

Exits 77 (skipped) when Chromium is not installed.
"""

import os
import sys
import tempfile

import browser
import run_views

# Some 10,000 blocks: more than a few seconds of play at 1000 blocks a second.
RUN = ["2", "10", "10", "0.003"]

from browser import check, failures  # noqa: E402

# Play from block 1 for some frames; what the page did meanwhile, by its clock and its player.
PLAYED = """(async () => {
    document.getElementById('speed').value = '1000';
    const began = performance.now(), from = hjPage.number();
    document.getElementById('play').click();
    while (hjPage.played().blocks.length < %d) {
      await new Promise((done) => requestAnimationFrame(done));
    }
    const record = hjPage.played();
    return {from, to: hjPage.number(), seconds: (performance.now() - began) / 1000,
            blocks: record.blocks.slice(), work: record.work.slice(),
            label: document.getElementById('play').textContent};
})()"""

# The block shown now and after a few frames more.
AFTER_FRAMES = """(async () => {
    const at = hjPage.number();
    for (let i = 0; i < 5; i++) await new Promise((done) => requestAnimationFrame(done));
    return {at, later: hjPage.number(), label: document.getElementById('play').textContent,
            hash: location.hash};
})()"""


def played(b, frames):
    state = b.evaluate(PLAYED % frames)
    blocks = state["blocks"]
    where = "play for %d frames" % frames
    check(state["label"] == "⏸ Пауза", "%s: the button reads %r" % (where, state["label"]))
    check(blocks and sum(blocks) == state["to"] - state["from"],
          "%s: the frames advanced %d blocks, the page went from %d to %d"
          % (where, sum(blocks), state["from"], state["to"]))
    # At 1000 blocks a second and some 60 frames a second, a frame advances about 16 blocks, and
    # more when frames come later: batches, never one block a frame, and never ahead of the clock.
    frames = len(blocks)
    check(frames >= 10 and sum(blocks) / frames >= 5,
          "%s: %d frames advanced %r blocks" % (where, frames, blocks[:20]))
    check(sum(blocks) <= 1.05 * state["seconds"] * 1000 + 20,
          "%s: %d blocks in %.2f s" % (where, sum(blocks), state["seconds"]))
    print("%s: %d blocks in %d frames, %.2f s; the longest frame's work %.1f ms"
          % (where, sum(blocks), frames, state["seconds"], max(state["work"])))
    return state


def paused(b, how):
    after = b.evaluate(AFTER_FRAMES)
    check(after["at"] == after["later"] and after["label"] == "▶ Пуск",
          "%s: the block went on from %r to %r after the pause, the button reads %r"
          % (how, after["at"], after["later"], after["label"]))
    check(after["hash"] == "#block=%d" % after["at"],
          "%s: the address %r, the block shown %r" % (how, after["hash"], after["at"]))
    return after


def main():
    args = browser.arguments()
    if args is None:
        return browser.SKIP
    with tempfile.TemporaryDirectory() as folder, browser.Browser(1280, 720) as b:
        page, picture = os.path.join(folder, "play.html"), os.path.join(folder, "play.svg")
        check(run_views.run_program(args.binary, RUN, page, picture)[1] == 0, "the run failed")
        url = "file://" + page
        b.open(url + "#block=1")
        played(b, 30)
        b.evaluate("document.getElementById('play').click(), 0")
        at = paused(b, "the button")["at"]
        # Space plays on from there, and pauses again.
        b.key(" ", "Space", 32)
        b.wait_for("hjPage.number() > %d" % at, "Space playing on from block %d" % at)
        b.key(" ", "Space", 32)
        check(paused(b, "Space")["at"] > at, "Space did not play on from block %d" % at)
        check(not b.script_errors(), "script errors %r" % b.script_errors())
    print("%d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
