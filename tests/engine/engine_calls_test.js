'use strict';
// The engine's calls for what each block did (its words), the reading form and the test problem,
// on the module the page embeds (its path in HJ_ENGINE), against the numbers of known runs.
const assert = require('node:assert/strict');
const path = require('node:path');
const test = require('node:test');

const createHjEngine = require(path.resolve(process.env.HJ_ENGINE));
const engine = createHjEngine();

function run(m, input) {
  const bytes = Buffer.from(input, 'utf8');
  const at = m._malloc(bytes.length + 1);
  m.HEAPU8.set(bytes, at);
  const code = m._hj_run(at, bytes.length, 0);
  m._free(at);
  return code;
}

function doubles(m, pointer, count) {
  return Array.from(m.HEAPF64.subarray(pointer / 8, pointer / 8 + count));
}

function block(m, i) {
  return doubles(m, m._hj_block(i), 10 + 2 * m._hj_variable_count());
}

// Kept block i in the engine's words.
function words(m, i) {
  return JSON.parse(m.UTF8ToString(m._hj_block_words(i, NaN)));
}

// A probe's trials: the coordinate and the value of each.
const trials = (w) => w.trials.flatMap((t) => [t.coordinate, t.value]);
// Whether the point, each trial and the base point lie in the region.
const feasible = (w) => [w.feasible.point, ...w.trials.map((t) => t.feasible), w.feasible.base];

test('the first blocks of 2; 5, 5; 2 say what they did', async () => {
  const m = await engine;
  assert.equal(run(m, '2\n5\n5\n2\n'), 0);
  // The first probe: 7 (412) tried, then 3 (212) kept against 300, from 1 to 4 evaluations.
  const probe = words(m, 1);
  assert.deepEqual(trials(probe), [7, 412, 3, 212]);
  assert.deepEqual([probe.evaluationsBefore, probe.evaluations, probe.stepBefore, probe.step, probe.startValue],
    [1, 4, 2, 2, 300]);
  assert.deepEqual([probe.decisionBase, probe.margin, probe.sweepValue], [0, 0, 0]);
  assert.deepEqual(feasible(probe), [true, true, true, true]);
  assert.deepEqual(trials(words(m, 2)), [7, 356, 3, 108]);
  // The pattern move: 108 < 300 - 1E-8, to a point outside the region, whose value is the
  // penalty; its base point (3, 3) is inside.
  const move = words(m, 3);
  assert.equal(move.kind, 'pattern');
  assert.deepEqual([move.evaluationsBefore, move.evaluations, move.stepBefore, move.step], [7, 8, 2, 2]);
  assert.equal(move.decisionBase, 300);
  assert.ok(move.margin < 300 && move.margin > 299.99999, `d = ${move.margin}`);
  assert.equal(move.sweepValue, 108);
  assert.deepEqual(feasible(move), [false, true]);
  assert.equal(move.value, JSON.parse(m.UTF8ToString(m._hj_problem())).penalty);
  // Every step reduction: the step before is ten times the step after, to Real rounding, and
  // the comparison did not ask for a pattern move.
  const count = m._hj_kept_blocks();
  let reductions = 0;
  for (let i = 0; i < count; i++) {
    const w = words(m, i);
    assert.equal(w.evaluations, block(m, i)[6], `block ${i}: the count after`);
    if (i > 0) assert.equal(w.evaluationsBefore, words(m, i - 1).evaluations, `block ${i}: the count before`);
    if (w.kind === 'reduce') {
      reductions++;
      assert.ok(Math.abs(w.stepBefore / 10 - w.step) <= 1e-12 * w.stepBefore, `block ${i}`);
      assert.ok(!(w.sweepValue < w.margin), `block ${i}`);
    }
  }
  assert.equal(reductions, 9);
  assert.equal(m._hj_result_feasible(), 1);
});

test('a start stuck outside the region has no feasible result', async () => {
  const m = await engine;
  assert.equal(run(m, '2\n1\n1\n1\n'), 0);
  assert.equal(m._hj_result_feasible(), 0);
  const probe = words(m, 1);
  assert.deepEqual(feasible(probe), [false, false, false, false]);
  const penalty = JSON.parse(m.UTF8ToString(m._hj_problem())).penalty;
  assert.deepEqual(trials(probe), [2, penalty, 0, penalty]);
});

test('a run that ended with an error has no result', async () => {
  const m = await engine;
  assert.equal(run(m, '2\n1E19\n1\n1\n'), 205);
  assert.equal(m._hj_result_feasible(), -1);
  assert.equal(run(m, '2\nx\n'), 106);
  assert.equal(m._hj_result_feasible(), -1);
});

test('the reading form', async () => {
  const m = await engine;
  const cases = [[0.2, '0.2'], [44, '44'], [1e-8, '1E-8'], [1.7e38, '1.7E38'], [0, '0'],
    [9.9996, '10'], [999950, '1E6'], [-0.125, '-0.125'], [0.00099996, '0.001']];
  for (const [value, text] of cases) {
    assert.equal(m.UTF8ToString(m._hj_reading(value)), text, String(value));
  }
});

test('the exact value: the shortest text that reads back as the double', async () => {
  const m = await engine;
  const cases = [[0.1 + 0.2, '0.30000000000000004'], [44, '44'], [-0.2, '-0.2'], [0, '0'], [-0, '-0'],
    [1.7000000000000157e38, '1.7000000000000157e+38'], [2.0000000000020002e-5, '2.0000000000020002e-05'],
    [1e21, '1e+21'], [123456789012, '123456789012']];
  for (const [value, text] of cases) {
    assert.equal(m.UTF8ToString(m._hj_exact(value)), text, String(value));
  }
  // Every text reads back as its double.
  for (let i = 0; i < 2000; i++) {
    const value = (Math.random() - 0.5) * 10 ** Math.floor(Math.random() * 80 - 40);
    assert.equal(Number(m.UTF8ToString(m._hj_exact(value))), value);
  }
});

test('the test problem as the header states it', async () => {
  const m = await engine;
  const problem = JSON.parse(m.UTF8ToString(m._hj_problem()));
  assert.equal(problem.value, '3·x1² + 4·x1·x2 + 5·x2²');
  assert.deepEqual(problem.constraints, ['x1 ≥ 0', 'x2 ≥ 0', 'x1 + x2 ≥ 4']);
  assert.equal(problem.penaltyText, '1.7E38');
  assert.equal(problem.thresholdText, '1E-8');
  assert.ok(Math.abs(problem.threshold - 1e-8) < 1e-19);
  assert.deepEqual(problem.minimum, [3, 1]);
  assert.equal(problem.minimumValue, 44);
  assert.equal(problem.valueCoordinates, 2);
});

test('the contours of a view come with their values', async () => {
  const m = await engine;
  run(m, '2\n5\n5\n2\n');
  const count = m._hj_view(3, 2, 16, 800, 600, 44);
  const data = doubles(m, m._hj_view_data(), count);
  const p = m._hj_contour_levels();
  const levels = doubles(m, p + 8, m.HEAPF64[p / 8]);
  assert.equal(levels.length, data[0]);
  assert.ok(levels.length >= 5, `${levels.length} levels`);
  assert.equal(levels[levels.length - 1], 44);  // the value found, as given
  // The regular levels at one round spacing, rising.
  const spacing = levels[1] - levels[0];
  for (let i = 1; i < levels.length - 1; i++) {
    assert.ok(Math.abs(levels[i] - levels[i - 1] - spacing) < 1e-9 * levels[i], `level ${i}`);
  }
});

test('the graph of one variable is the picture\'s: its curve, shading, ticks and path', async () => {
  const m = await engine;
  const { parseShapes } = require('../../searchview/page/lineplot.js');
  assert.equal(run(m, '1\n7\n1\n'), 0);
  const bounds = Array.from(doubles(m, m._hj_path_bounds(), 6));
  const [cx, , w] = doubles(m, m._hj_fitted_view(...bounds, 800, 600), 3);
  const count = m._hj_line_view(cx, w, 800, 600);
  const shapes = parseShapes(Float64Array.from(doubles(m, m._hj_view_data(), count)));
  const svg = m.UTF8ToString(m._hj_picture(0));
  const near = (a, b, what) => assert.ok(Math.abs(a - b) <= 0.006, `${what}: ${a} against ${b}`);
  // The picture writes pixels to a hundredth.
  const curve = /id="curve"[^>]* d="([^"]*)"/.exec(svg)[1].match(/-?[\d.]+ -?[\d.]+/g)
    .map((p) => p.split(' ').map(Number));
  assert.equal(curve.length, shapes.curve.length);
  curve.forEach(([x, y], i) => {
    near(x, shapes.curve[i][0], 'x');
    near(y, shapes.curve[i][1], `y at ${x}`);
  });
  // Outside the region: x1 < 4, from the left edge to the region's white.
  assert.equal(shapes.outside.length, 1);
  assert.equal(shapes.outside[0][0], 0);
  near(Number(/id="region"[^>]* x="([\d.]+)"/.exec(svg)[1]), shapes.outside[0][1], 'the region');
  assert.deepEqual(shapes.edges, [shapes.outside[0][1]]);
  near(shapes.edges[0], 400 + (4 - cx) * 800 / w, 'the edge at x1 = 4');
  // The ticks of the values where the picture has them, each read by the engine's tick text.
  const axes = /<g id="axes"[^]*?<\/g>/.exec(svg)[0];
  const rows = [...axes.matchAll(/M0 ([\d.-]+)h-6/g)].map((r) => Number(r[1]));
  assert.deepEqual(rows.length, shapes.ticks.values.length);
  rows.forEach((y, i) => near(y, shapes.ticks.values[i][0], 'a tick'));
  const labels = [...axes.matchAll(/text-anchor="end">([^<]*)</g)].map((r) => r[1]);
  shapes.ticks.values.forEach(([, value], i) => assert.equal(
    m.UTF8ToString(m._hj_tick_text(value, shapes.ticks.valueSpacing)), labels[i]));
  // Every point of the path on the curve, as the picture draws it.
  const dots = new Set(/id="points"[^>]* d="([^"]*)"/.exec(svg)[1].match(/M-?[\d.]+ -?[\d.]+/g));
  const mine = new Set();
  for (let i = 0; i < m._hj_kept_blocks(); i++) {
    const b = block(m, i);
    if (!b[5]) continue;
    const x = 400 + (b[10] - cx) * 800 / w, y = m._hj_line_y(cx, w, 800, 600, b[10]);
    mine.add('M' + (x - 1.5).toFixed(2) + ' ' + (y - 1.5).toFixed(2));
  }
  assert.deepEqual([...mine].sort(), [...dots].sort());
  assert.ok(dots.size >= 4, `${dots.size} points`);
});
