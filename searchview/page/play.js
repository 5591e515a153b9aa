// Play: each animation frame advances as many blocks as the time since the last one and the
// speed ask (some 16 at 1000 a second) and draws once; a pause cancels the next frame.
(function (hj) {
'use strict';

// Play falls no more than this far behind (a hidden tab has no frames): the rest is skipped.
const MOST_BEHIND = 0.1;  // seconds

// hooks: speed() in blocks a second; advance(n) moves n blocks on, draws, and says whether any
// are left; rewind() goes to the start when play begins at the end; changed(playing, stopped).
// `frames` (request, cancel, now) replace the window's for tests.
function createPlayer(hooks, frames = {}) {
  const request = frames.request || ((f) => requestAnimationFrame(f));
  const cancel = frames.cancel || ((id) => cancelAnimationFrame(id));
  const now = frames.now || (() => performance.now());
  let frame = null, on = false, last = 0, owed = 0;
  // The last frames' work in ms and blocks advanced, for a benchmark.
  const record = { work: [], blocks: [] };

  function tick(time) {
    frame = null;
    owed = Math.min(owed + Math.max(0, time - last) / 1000 * hooks.speed(), Math.max(1, MOST_BEHIND * hooks.speed()));
    last = time;
    const n = Math.floor(owed + 1e-9);  // a sum of frame times just short of a block counts
    let more = true;
    if (n > 0) {
      owed -= n;
      const began = now();
      more = hooks.advance(n);
      if (record.work.length >= 4096) { record.work.length = 0; record.blocks.length = 0; }
      record.work.push(now() - began); record.blocks.push(n);
    }
    if (more) frame = request(tick); else stop();
  }

  const playing = () => on;
  function stop() {
    if (frame !== null) cancel(frame);
    frame = null;
    const was = on;
    on = false;
    hooks.changed(false, was);
  }
  function start() {
    if (on) return;
    on = true;
    hooks.rewind();
    last = now(); owed = 0;
    frame = request(tick);
    hooks.changed(true, false);
  }
  const toggle = () => (playing() ? stop() : start());
  return { start, stop, toggle, playing, record };
}

hj.play = { createPlayer, MOST_BEHIND };
if (typeof module !== 'undefined') module.exports = hj.play;
})(globalThis.hjsearch = globalThis.hjsearch || {});
