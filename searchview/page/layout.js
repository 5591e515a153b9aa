// The plane's size from the layout: the width of its box in whole CSS pixels, at 4:3 or lower
// where the window is too low to show it with the slider and the step buttons, drawn at the
// device's pixel ratio; a change of the box (a window resized, a phone turned) gives a new size.
(function (hj) {
'use strict';

const RESERVE = 120;  // the height kept below the plane for the slider and the step buttons
const LOWEST = 240;  // the plane is never lower than this

// The plane's size in a box `boxWidth` pixels wide, in a window `windowHigh` pixels high.
function planeSize(boxWidth, windowHigh) {
  const width = Math.max(1, Math.floor(boxWidth));
  const height = Math.max(1, Math.round(Math.min(width * 3 / 4, Math.max(LOWEST, windowHigh - RESERVE))));
  return { width, height };
}

// Sizes `canvas` to the width of `box` and calls `changed({ width, height, pixelRatio })` now and whenever that
// size or the pixel ratio changes.
function watchPlane(box, canvas, changed) {
  let last = null;
  function measure() {
    const border = canvas.offsetWidth - canvas.clientWidth;
    const { width, height } = planeSize(box.clientWidth - border, window.innerHeight);
    const pixelRatio = window.devicePixelRatio || 1;
    if (last && last.width === width && last.height === height && last.pixelRatio === pixelRatio) return;
    last = { width, height, pixelRatio };
    canvas.style.width = width + 'px';
    canvas.style.height = height + 'px';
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
