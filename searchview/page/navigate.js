// Stepping by event: the block where the next or the previous sweep (the probes of one pass over
// the coordinates, from x1), pattern move or step reduction begins; and the keys, by their
// physical place on the keyboard (event.code), so that the layout changes nothing.
(function (hj) {
'use strict';

// Whether kept block i begins an event of this kind: 'sweep', 'pattern' or 'reduce'.
function begins(run, i, event) {
  const kind = run.columns.kind[i], { kinds } = run.names;
  if (event === 'sweep') return kind === kinds.probe && run.columns.coordinate[i] === 1;
  return kind === (event === 'pattern' ? kinds.pattern : kinds.reduce);
}

// The kept index of the nearest block after (direction 1) or before (-1) index i that begins
// an event of this kind; i itself when there is none.
function eventIndex(run, i, event, direction) {
  for (let j = i + direction; j >= 0 && j < run.keptBlocks; j += direction) {
    if (begins(run, j, event)) return j;
  }
  return i;
}

// What a key press asks for, by its code and Shift: ['step', ±1], ['first'], ['last'],
// ['event', name, ±1], ['zoom', factor], ['pan', dx, dy], ['play'], or null.
function keyAction(code, shift) {
  const pans = { ArrowLeft: [80, 0], ArrowRight: [-80, 0], ArrowUp: [0, 80], ArrowDown: [0, -80] };
  if (shift && pans[code]) return ['pan', ...pans[code]];
  const events = { KeyS: 'sweep', KeyP: 'pattern', KeyR: 'reduce' };
  if (events[code]) return ['event', events[code], shift ? -1 : 1];
  switch (code) {
    case 'ArrowLeft': case 'PageUp': return ['step', -1];
    case 'ArrowRight': case 'PageDown': return ['step', 1];
    case 'Home': return ['first'];
    case 'End': return ['last'];
    case 'Equal': case 'NumpadAdd': return ['zoom', 1.5];
    case 'Minus': case 'NumpadSubtract': return ['zoom', 1 / 1.5];
    case 'Space': return ['play'];
    default: return null;
  }
}

hj.navigate = { begins, eventIndex, keyAction };
if (typeof module !== 'undefined') module.exports = hj.navigate;
})(globalThis.hjsearch = globalThis.hjsearch || {});
