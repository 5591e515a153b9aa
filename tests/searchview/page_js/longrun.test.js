// A long run's helpers: the charts' range of blocks zoomed and dragged, the kept blocks a range
// shows, the event keys from a block number left out, the blocks by kind and the stretch left out
// in words; and the engine's differences from the last block's value, counts and stretch against
// the blocks it keeps.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const data = require('../../../searchview/page/run.js');
const charts = require('../../../searchview/page/charts.js');
const longrun = require('../../../searchview/page/longrun.js');
const { loadEngine } = require('./engine.js');

const engine = loadEngine();
const needsEngine = { skip: engine ? false : 'no engine (HJ_ENGINE_JS): a build without the page' };

test('zooming keeps the block under the pointer in its place, within the run', () => {
  const cases = [
    // from, to, total, factor, at, expected
    [1, 1000, 1000, 0.5, 500, { from: 250, to: 750 }],
    [1, 1000, 1000, 0.5, 1, { from: 1, to: 501 }],        // the left end stays
    [1, 1000, 1000, 0.5, 1000, { from: 500, to: 1000 }],  // the right end stays
    [1, 1000, 1000, 2, 500, { from: 1, to: 1000 }],       // no wider than the run
    [400, 420, 1000, 0.1, 410, { from: 405, to: 415 }],   // no fewer than LEAST_SPAN blocks
    [990, 1000, 1000, 1.5, 1000, { from: 985, to: 1000 }],
    [1, 5, 5, 0.5, 3, { from: 1, to: 5 }],                // a short run is always whole
  ];
  for (const [from, to, total, factor, at, expected] of cases) {
    const got = longrun.zoomRange(from, to, total, factor, at);
    assert.deepEqual(got, expected, `${from}…${to} of ${total} by ${factor} at ${at}`);
    assert.ok(got.to - got.from >= Math.min(longrun.LEAST_SPAN, total - 1));
  }
  // At the middle the pointer's block is where it was, to a block.
  const before = charts.chartX(400, 1000, 300, 1);
  const z = longrun.zoomRange(1, 1000, 1000, 1 / 1.5, 300);
  assert.ok(Math.abs(charts.chartX(400, z.to, 300, z.from) - before) < 1);
});

test('a drag picks the blocks between its ends, a click picks none; pixels map to blocks', () => {
  assert.equal(charts.blockAt(400, 1, 1000, 6), 1);
  assert.equal(charts.blockAt(400, 1, 1000, 394), 1000);
  assert.equal(charts.blockAt(400, 1, 1000, -50), 1);
  assert.equal(charts.blockAt(400, 1, 1000, 9999), 1000);
  assert.deepEqual(longrun.dragRange(400, 1, 389, 200, 100), { from: 95, to: 195 });
  assert.equal(longrun.dragRange(400, 1, 1000, 100, 102), null);
  assert.equal(longrun.dragRange(400, 1, 3, 30, 60), null);  // the same block at both ends
});

// Kept blocks 1, 2, 3, 7, 8, 12 of a run of 12, as after thinning: the start, a sweep, a
// pattern move, a sweep, a step reduction, a sweep.
const kept = {
  keptBlocks: 6, total: 12,
  columns: { number: [1, 2, 3, 7, 8, 12], kind: [0, 1, 2, 1, 4, 1], coordinate: [0, 1, 0, 1, 0, 1] },
  names: { kinds: { start: 0, probe: 1, pattern: 2, return: 3, reduce: 4 } },
};
kept.nearestIndex = (n) => {
  let best = 0;
  kept.columns.number.forEach((m, i) => { if (Math.abs(m - n) < Math.abs(kept.columns.number[best] - n)) best = i; });
  return best;
};

test('the blocks a range shows are the kept blocks numbered within it', () => {
  const cases = [[1, 12, [0, 5]], [4, 6, [3, 2]], [3, 7, [2, 3]], [4, 8, [3, 4]], [13, 20, [6, 5]],
    [1, 1, [0, 0]], [12, 12, [5, 5]]];
  for (const [from, to, expected] of cases) {
    assert.deepEqual(charts.visible(kept, from, to), expected, `${from}…${to}`);
  }
});

test('the event keys go from the block number shown, also one left out', () => {
  const cases = [
    // number, event, direction, the kept index gone to
    [2, 'sweep', 1, 3], [4, 'sweep', 1, 3], [6, 'sweep', 1, 3], [7, 'sweep', 1, 5],
    // From block 6, shown as kept block 7 (nearest), the sweep before is block 2's, not 7's.
    [6, 'sweep', -1, 1], [7, 'sweep', -1, 1], [12, 'sweep', -1, 3],
    [5, 'reduce', 1, 4], [9, 'reduce', -1, 4], [5, 'pattern', -1, 2],
    // None there: the kept block nearest to the number.
    [9, 'pattern', 1, 4], [1, 'reduce', -1, 0],
  ];
  for (const [number, event, direction, index] of cases) {
    assert.equal(longrun.eventFrom(kept, number, event, direction), index, `${event} ${direction} from ${number}`);
  }
});

test('the blocks by kind and the stretch left out, in words', () => {
  assert.equal(longrun.kindCountsText([1, 24, 2, 1, 9], 37), 'Блоки по видам: начальная точка — 1; пробные шаги' +
    ' — 24; поиск по образцу — 2; возврат к базисной точке — 1; уменьшение длины шага — 9; всего 37.');
  assert.equal(longrun.leftOutText([0, 0, 0, 1]), '');
  assert.equal(longrun.leftOutText([243679, 50002, 374906, 4]),
    'прорежено: из блоков 50002 … 374906 на странице каждый 4-й, не сохранено 243679 блоков');
  assert.deepEqual([1, 5, 9].map((n) => longrun.sliderShare(9, n)), [0, 0.5, 1]);
  assert.equal(longrun.sliderShare(1, 1), 0);
});

test('the engine: differences from the last value, blocks by kind and the stretch left out', needsEngine, async () => {
  const m = await engine;
  const cases = [
    // inputs; whether thinned; whether some base values are the penalty
    [['2', '5', '5', '2'], false, false],
    [['2', '-1', '10', '1'], false, true],   // from outside the region into it
    [['2', '-5', '-5', '1'], false, true],   // outside all along: every value is the penalty
    [['2', '6E18', '0', '1E17'], false, false], // values above 1E38 inside the region: no penalty
    [['2', '5', '5', '2'], false, false, 5], // stopped after 5 blocks
    [['2', '100000', '100000', '0.00001'], true, false],
  ];
  for (const [inputs, thinned, penalty, stop] of cases) {
    const r = data.readRun(m, data.runSearch(m, inputs, stop === undefined ? -1 : stop));
    const what = inputs.join(' ');
    const end = r.columns.baseValue[r.keptBlocks - 1];
    const seen = new Set();
    const gaps = r.names.gaps;
    for (let i = 0; i < r.keptBlocks; i++) {
      const [gap, kind] = [r.columns.gap[i], r.columns.gapKind[i]];
      seen.add(kind);
      const v = r.columns.baseValue[i];
      // A base point outside the region has the penalty for its value.
      assert.equal(r.columns.baseFeasible[i] === 0, v === r.names.penalty, `${what}: block ${r.columns.number[i]}`);
      const expected = r.columns.baseFeasible[i] === 0 ? gaps.penalty : v > end ? gaps.above
        : v === end ? gaps.equal : gaps.below;
      assert.equal(kind, expected, `${what}: block ${r.columns.number[i]} is ${kind}`);
      assert.equal(gap, v - end, `${what}: block ${r.columns.number[i]}`);
    }
    // The last block's difference is zero, or the penalty's; no base value lies below the end's.
    assert.ok(seen.has(r.columns.baseFeasible[r.keptBlocks - 1] === 0 ? gaps.penalty : gaps.equal), what);
    assert.ok(!seen.has(gaps.below), what);
    assert.equal(seen.has(gaps.penalty), penalty, what);
    // Every block of the run by kind, kept or not; one start.
    assert.equal(r.kinds.reduce((s, k) => s + k, 0), r.total, what);
    assert.equal(r.kinds[0], 1, what);
    let kinds = [0, 0, 0, 0, 0];
    for (let i = 0; i < r.keptBlocks; i++) kinds[r.columns.kind[i]]++;
    if (!thinned) assert.deepEqual(r.kinds, kinds, what);
    // The stretch left out: the first and the last number missing between kept blocks.
    const [count, first, last, stride] = r.leftOut;
    assert.equal(count, r.total - r.keptBlocks, what);
    if (!thinned) { assert.deepEqual(r.leftOut, [0, 0, 0, 1], what); continue; }
    const gapsAt = [];
    for (let i = 1; i < r.keptBlocks; i++) if (r.columns.number[i] - r.columns.number[i - 1] > 1) gapsAt.push(i);
    assert.equal(first, r.columns.number[gapsAt[0] - 1] + 1, what);
    assert.equal(last, r.columns.number[gapsAt[gapsAt.length - 1]] - 1, what);
    assert.equal(stride, r.stride, what);
    assert.equal(first, 50002, what);
  }
});
