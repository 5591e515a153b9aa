'use strict';
const test = require('node:test');
const assert = require('node:assert');
const navigate = require('../../../searchview/page/navigate.js');

// Kinds and coordinates of a run of two variables: start, sweep, pattern move, sweep, return,
// sweep, reduction, sweep.
const kinds = [0, 1, 1, 2, 1, 1, 3, 1, 1, 4, 1, 1];
const X = [0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2];
const run = { keptBlocks: kinds.length, columns: { kind: Uint8Array.from(kinds), coordinate: Uint8Array.from(X) },
  names: { kinds: { start: 0, probe: 1, pattern: 2, return: 3, reduce: 4 } } };

test('the next and the previous event of each kind', () => {
  const cases = [
    // from, event, direction, to
    [0, 'sweep', 1, 1], [1, 'sweep', 1, 4], [2, 'sweep', 1, 4], [10, 'sweep', 1, 10],
    [5, 'sweep', -1, 4], [4, 'sweep', -1, 1], [1, 'sweep', -1, 1],
    [0, 'pattern', 1, 3], [3, 'pattern', 1, 3], [11, 'pattern', -1, 3],
    [0, 'reduce', 1, 9], [9, 'reduce', -1, 9], [11, 'reduce', -1, 9],
  ];
  for (const [from, event, direction, to] of cases) {
    assert.equal(navigate.eventIndex(run, from, event, direction), to, `${event} ${direction} from ${from}`);
  }
});

test('keys by their physical place, whatever the layout', () => {
  const cases = [
    ['ArrowRight', false, ['step', 1]], ['PageDown', false, ['step', 1]],
    ['ArrowLeft', false, ['step', -1]], ['PageUp', false, ['step', -1]],
    ['Home', false, ['first']], ['End', false, ['last']],
    ['KeyS', false, ['event', 'sweep', 1]], ['KeyS', true, ['event', 'sweep', -1]],
    ['KeyP', false, ['event', 'pattern', 1]], ['KeyR', true, ['event', 'reduce', -1]],
    ['ArrowLeft', true, ['pan', 80, 0]], ['ArrowDown', true, ['pan', 0, -80]],
    ['Equal', false, ['zoom', 1.5]], ['NumpadSubtract', false, ['zoom', 1 / 1.5]],
    ['Space', false, ['play']], ['KeyQ', false, null], ['Enter', false, null],
  ];
  for (const [code, shift, action] of cases) assert.deepEqual(navigate.keyAction(code, shift), action, code);
});
