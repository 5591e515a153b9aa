// Play: the blocks go by at the chosen speed, drawn once an animation frame. Each frame advances
// as many blocks as the time since the last frame and the speed ask (at 1000 blocks a second,
// some 16 a frame) and draws once; a pause cancels the next frame, so the block shown stays.
(function (hj) {
'use strict';

// Play lags no more than this far behind (a hidden tab's frames stop): time beyond it is lost
// rather than caught up in one long frame.
const MOST_BEHIND = 0.1;  // seconds

// A player for the page's hooks: speed() in blocks a second; advance(n) moves n blocks on and
// draws, and tells whether blocks are left; rewind() goes back to the start when play begins at
// the end; changed(playing) is told each start and stop. `frames` (requestAnimationFrame and
// its cancel, and a clock in ms) are the window's unless given.
function createPlayer(hooks, frames = {}) {
  const request = frames.request || ((f) => requestAnimationFrame(f));
  const cancel = frames.cancel || ((id) => cancelAnimationFrame(id));
  const now = frames.now || (() => performance.now());
  let frame = null, on = false, last = 0, owed = 0;
  // The work of the last frames in ms and the blocks each advanced, for a benchmark to read.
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
