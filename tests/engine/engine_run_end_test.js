'use strict';
// The engine's end of a run (hj_run_end) against the whole run of the same lines (hj_run): the
// point found, f, the counts, bit for bit; and the class of known ends.
const assert = require('node:assert/strict');
const path = require('node:path');
const test = require('node:test');

const createHjEngine = require(path.resolve(process.env.HJ_ENGINE));
const engine = createHjEngine();

function withText(m, input, call) {
  const bytes = Buffer.from(input, 'utf8');
  const at = m._malloc(bytes.length + 1);
  m.HEAPU8.set(bytes, at);
  const result = call(at, bytes.length);
  m._free(at);
  return result;
}

function doubles(m, pointer, count) {
  return Array.from(m.HEAPF64.subarray(pointer / 8, pointer / 8 + count));
}

function runEnd(m, input) {
  return withText(m, input, (at, length) => {
    const p = m._hj_run_end(at, length);
    const head = doubles(m, p, 6);
    const n = head[0] === 0 ? Number(input.split('\n')[0]) : 0;
    return {head, point: doubles(m, p + 48, n), name: m.UTF8ToString(m._hj_end_class_text())};
  });
}

// The whole run's end: its code, the last block's counts, base value and base point.
function wholeRun(m, input) {
  const code = withText(m, input, (at, length) => m._hj_run(at, length, 0));
  const n = m._hj_variable_count();
  const kept = m._hj_kept_blocks();
  const last = kept > 0 ? doubles(m, m._hj_block(kept - 1), 10 + 2 * n) : null;
  return {code, n, blocks: m._hj_total_blocks(), last};
}

const starts = [
  ['2\n5\n5\n2\n', 'minimum'],
  ['2\n5\n5\n1\n', 'boundary:x1+x2>=4'],
  ['2\n10\n5\n1\n', 'boundary:x2>=0;x1+x2>=4'],
  ['2\n1E6\n1E6\n1E-7\n', 'resolution'],
  ['2\n1\n1\n1E-8\n', 'infeasible'],
  ['1\n10\n1\n', 'minimum'],
  ['3\n2.5\n0.7\n9\n0.5\n', null],
  ['2\n0.123456789012\n7.25\n1\n', null],
  ['2\n1E18\n1E18\n1E19\n', 'overflow'],
  ['2\n1E30\n1\n1\n', 'overflow'],
];

test('the end of a run is the whole run\'s end, bit for bit', async () => {
  const m = await engine;
  for (const [input, name] of starts) {
    const end = runEnd(m, input);
    const whole = wholeRun(m, input);
    const [code, , , evaluations, blocks, value] = end.head;
    assert.equal(code, whole.code, input);
    assert.equal(blocks, whole.blocks, input);
    if (name !== null) assert.equal(end.name, name, input);
    if (code !== 0) continue;
    const n = whole.n;
    assert.equal(evaluations, whole.last[6], input);
    assert.equal(value, whole.last[9], input);
    assert.deepEqual(end.point, whole.last.slice(10 + n, 10 + 2 * n), input);
  }
});

test('a refused input ends with its error and no end', async () => {
  const m = await engine;
  assert.equal(runEnd(m, '2\n1,5\n').head[0], 106);
  assert.equal(runEnd(m, '11\n').head[0], 201);
  assert.equal(runEnd(m, '2\n5\n').head[0], 106);
  assert.equal(runEnd(m, '2\n5\n').name, '');
  // The run before stays the current one.
  const blocks = wholeRun(m, '2\n5\n5\n2\n').blocks;
  runEnd(m, '2\n1\n1\n1\n');
  assert.equal(m._hj_total_blocks(), blocks);
  assert.equal(m.UTF8ToString(m._hj_report()).split('\n')[0], 'Минимум найден');
});
