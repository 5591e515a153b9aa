'use strict';
// The engine's record of each kept block, as the page reads it (the columns by name and each
// block's words), against the native search's own block events for the same run, field by field:
// the record made by one engine and adopted by another, as the page adopts a worker's. The module
// is HJ_ENGINE's, the native events HJ_BLOCK_EVENTS's.
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const path = require('node:path');
const test = require('node:test');

const createHjEngine = require(path.resolve(process.env.HJ_ENGINE));
const run = require(path.resolve(__dirname, '../../searchview/page/run.js'));
const worker = createHjEngine(), page = createHjEngine();

function nativeEvents(inputs) {
  return execFileSync(process.env.HJ_BLOCK_EVENTS, inputs, { encoding: 'utf8' })
    .split('\n').filter((line) => line).map((line) => JSON.parse(line));
}

// A number part's exact text reads back as the double.
const exactOf = (parts) => parts.filter((p) => typeof p !== 'string').map((p) => Number(p.exact));

const RUNS = [
  ['2', '5', '5', '2'],
  ['2', '5', '5', '-2'],          // a negative step: -step is tried first
  ['2', '1', '1', '1'],           // stuck outside the region
  ['2', '-1', '10', '1'],         // from outside the region into it
  ['2', '6E18', '0', '1E17'],     // values above 1E38 inside the region
  ['1', '7', '1'],
  ['3', '1', '2', '3', '0.5'],    // a coordinate the value does not read
  ['2', '5E18', '0', '1E19'],     // an overflow after the first block
  ['2', '0.1', '3.3', '0.3'],
];

test('every field of the record of each block is the native search\'s own', async () => {
  const [mw, mp] = await Promise.all([worker, page]);
  for (const inputs of RUNS) {
    const events = nativeEvents(inputs);
    const made = run.runSearch(mw, inputs, -1, true);
    const r = run.readRun(mp, made);
    const what = inputs.join(' ');
    const { kinds, outcomes, modes } = r.names;
    const kindName = Object.keys(kinds).find.bind(Object.keys(kinds));
    assert.equal(r.keptBlocks, events.length, what);
    assert.ok(r.keptBlocks > 0, what);
    for (let i = 0; i < r.keptBlocks; i++) {
      const e = events[i], w = r.words(i), at = `${what}: block ${i + 1}`;
      const n = e.basePoint.length;
      // The columns.
      assert.deepEqual([r.columns.number[i], r.columns.kind[i], r.columns.coordinate[i], r.columns.outcome[i], r.columns.mode[i], r.columns.evaluations[i],
        r.columns.step[i], r.columns.baseValue[i]], [i + 1, e.kind, e.coordinate, e.outcome, e.patternMode ? 1 : 0,
        e.evaluations, e.step, e.baseValue], at);
      assert.equal(r.columns.value[i], e.value, at);
      assert.equal(r.columns.pointFeasible[i], e.pointFeasible === null ? -1 : e.pointFeasible ? 1 : 0, at);
      assert.equal(r.columns.baseFeasible[i], e.baseFeasible ? 1 : 0, at);
      for (let k = 0; k < n; k++) {
        assert.equal(r.columns.base[k][i], e.basePoint[k], at);
        if (e.point) assert.equal(r.columns.point[k][i], e.point[k], at);
      }
      // The words' numbers, by name.
      assert.equal(w.number, i + 1, at);
      assert.equal(kinds[w.kind], e.kind, at);
      assert.equal(w.kind, kindName((name) => kinds[name] === e.kind), at);
      assert.equal(outcomes[w.outcome], e.outcome, at);
      assert.equal(modes[w.mode], e.patternMode ? 1 : 0, at);
      assert.equal(w.mode, e.patternMode ? 'pattern' : 'base', at);
      for (const field of ['coordinate', 'evaluations', 'evaluationsBefore', 'step', 'stepBefore', 'value',
        'baseValue', 'origin']) assert.equal(w[field], e[field], `${at}: ${field}`);
      for (const field of ['startValue', 'decisionBase', 'margin', 'sweepValue']) {
        assert.equal(w[field], e[field] ?? 0, `${at}: ${field}`);
      }
      assert.equal(w.hasPoint, e.point !== null, at);
      assert.deepEqual(w.point, e.point, at);
      assert.deepEqual(w.basePoint, e.basePoint, at);
      assert.deepEqual(w.feasible, { point: e.pointFeasible, base: e.baseFeasible }, at);
      // A trial for each one the probe made, none past them; each with its own numbers and
      // feasibility, and kept as the outcome says.
      assert.equal(w.trials.length, e.trials.length, `${at}: the trials`);
      w.trials.forEach((t, k) => {
        assert.deepEqual([t.coordinate, t.value, t.feasible], [e.trials[k].coordinate, e.trials[k].value,
          e.trials[k].feasible], `${at}: trial ${k}`);
        assert.equal(t.kept, (e.outcome === outcomes.plus && k === 0) || (e.outcome === outcomes.minus && k === 1),
          `${at}: trial ${k}`);
        assert.deepEqual(exactOf(t.parts), [Math.abs(e.step), t.coordinate, t.value, e.startValue], `${at}: trial ${k}`);
        const tried = e.point.slice();
        tried[e.coordinate - 1] = t.coordinate;
        assert.deepEqual([t.x1, t.x2], [tried[0], n >= 2 ? tried[1] : 0], `${at}: trial ${k}`);
      });
      // The texts carry the numbers exactly: the decision's, the rows', the cost's counts.
      if (e.kind > kinds.probe) {
        assert.deepEqual(exactOf(w.decision).slice(0, 3), [e.sweepValue, e.decisionBase, r.names.threshold], at);
        assert.ok(w.decisionNote.endsWith('d = ' + mp.UTF8ToString(mp._hj_exact(e.margin))), at);
      }
      assert.ok(w.cost.endsWith(e.evaluationsBefore + ' → ' + e.evaluations), at);
      const rowNumbers = w.rows.slice(1).flatMap((row) => exactOf(row.parts));
      assert.deepEqual(rowNumbers, [e.step, ...(e.point ? [e.value, ...e.point] : []), e.baseValue, ...e.basePoint], at);
    }
  }
});

test('a record that is not one is refused', async () => {
  const m = await page;
  assert.throws(() => run.adoptRecord(m, new Uint8Array([1, 2, 3])));
  const made = run.runSearch(m, ['2', '5', '5', '2'], -1, true);
  assert.throws(() => run.adoptRecord(m, made.packed.subarray(0, made.packed.length - 1)));
  run.adoptRecord(m, made.packed);
  assert.equal(m._hj_kept_blocks(), 37);
});
