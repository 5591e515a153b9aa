// The plane's size from the layout: the width of its box in whole CSS pixels, at 4:3 or lower
// where the window is too low to show it with the slider and the step buttons, drawn at the
// device's pixel ratio; a change of the box (a window resized, a phone turned) gives a new size.
(function (hj) {
'use strict';

const RESERVE = 120;  // the height kept below the plane for the slider and the step buttons
const LOWEST = 240;  // the plane is never lower than this

// The plane's size in a box `width` pixels wide, in a window `windowHigh` pixels high.
function planeSize(width, windowHigh) {
  const W = Math.max(1, Math.floor(width));
  const H = Math.max(1, Math.round(Math.min(W * 3 / 4, Math.max(LOWEST, windowHigh - RESERVE))));
  return { W, H };
}

// Sizes `canvas` to the width of `box` and calls `changed({ W, H, dpr })` now and whenever that
// size or the pixel ratio changes.
function watchPlane(box, canvas, changed) {
  let last = null;
  function measure() {
    const border = canvas.offsetWidth - canvas.clientWidth;
    const { W, H } = planeSize(box.clientWidth - border, window.innerHeight);
    const dpr = window.devicePixelRatio || 1;
    if (last && last.W === W && last.H === H && last.dpr === dpr) return;
    last = { W, H, dpr };
    canvas.style.width = W + 'px';
    canvas.style.height = H + 'px';
    changed(last);
  }
  if (typeof ResizeObserver === 'function') new ResizeObserver(measure).observe(box);
  window.addEventListener('resize', measure);
  measure();
}

// The view after the plane's size changed: the whole path's view of the new size where the
// whole path's view of the old size was shown, else the same centre and width.
function resizedView(view, oldWhole, newWhole) {
  const same = view.cx === oldWhole.cx && view.cy === oldWhole.cy && view.w === oldWhole.w;
  return same ? { ...newWhole } : { ...view };
}

hj.layout = { planeSize, watchPlane, resizedView };
if (typeof module !== 'undefined') module.exports = hj.layout;
})(globalThis.hjsearch = globalThis.hjsearch || {});
