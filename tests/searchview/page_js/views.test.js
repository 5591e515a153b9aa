// The block panel's texts and the charts' scales, from a small run given as the engine gives it.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const block = require('../../../searchview/page/block.js');
const explain = require('../../../searchview/page/explain.js');
const data = require('../../../searchview/page/run.js');
const charts = require('../../../searchview/page/charts.js');

// Kept blocks 1, 2, 3, 7, 8, 12 of a run of 12 (as after thinning), the numbers as doubles: the
// start, two probes, a pattern move, a return and a step reduction.
function smallRun(columns) {
  const C = {
    num: [1, 2, 3, 7, 8, 12], kind: [0, 1, 1, 2, 3, 4], coord: [0, 1, 2, 0, 0, 0],
    out: [0, 2, 2, 0, 0, 0], mode: [0, 0, 0, 1, 0, 0], ev: [1, 3, 6, 9, 12, 12],
    step: [2, 2, 2, 2, 2, -0.2], val: [300, 134, 1.7e38, 44, 44, 44],
    bval: [300, 300, 300, 134, 44, 44],
    x: [[5, 3, 3, 3, 3, 3], [5, 5, 3, 1, 1, 1]], b: [[5, 5, 5, 3, 3, 3], [5, 5, 5, 5, 1, 1]],
    ...columns,
  };
  return { K: C.num.length, N: 2, C, total: 12, hasPoint: (i) => C.kind[i] !== 4 };
}
const run = smallRun({});

// Parts as text, a number written as the browser writes the double.
const text = (parts) => explain.plain(parts, String);

test('each kind of block is named, a probe with its coordinate and the way it moved it', () => {
  const names = [0, 1, 2, 3, 4, 5].map((i) => text(block.kindParts(run, i)));
  assert.deepEqual(names, ['начальная точка', 'пробный шаг по x1 (x1 − 2)', 'пробный шаг по x2 (x2 − 2)',
    'поиск по образцу', 'замена базисной точки (возврат к ней)', 'уменьшение длины шага']);
});

// A probe of x1 from 5 with step `step`: its trials (coordinate, value) and which it kept (1 the
// first, 2 the second, 3 none), against the value 300 there; the second trial is outside.
function probe(step, outcome, trials) {
  const det = new Float64Array(data.DETAIL), tri = new Float64Array(data.TRIALS);
  det.set([1, 1 + trials.length, step, step, 300]);
  det.set([1, 0], 9);
  tri.set([trials.length, ...trials.flat()]);
  const C = { kind: [data.PROBE], coord: [1], out: [outcome], step: [step], det, tri };
  return { K: 1, N: 2, C, px: () => 5, py: () => 5 };
}

test('a trial reads by the way it moved the coordinate: a negative step goes down first', () => {
  const cases = [
    // step, outcome, trials, the block's kind, the trials, the decision
    [2, 1, [[7, 212]], 'пробный шаг по x1 (x1 + 2)', ['x1 + 2 = 7: f = 212 < 300, принят'],
      'f = 212 < 300: пробный шаг принят'],
    [-2, 1, [[3, 212]], 'пробный шаг по x1 (x1 − 2)', ['x1 − 2 = 3: f = 212 < 300, принят'],
      'f = 212 < 300: пробный шаг принят'],
    [-2, 2, [[3, 400], [7, 212]], 'пробный шаг по x1 (x1 + 2)',
      ['x1 − 2 = 3: f = 400 ≥ 300, отвергнут', 'x1 + 2 = 7: вне области, штраф 212 < 300, принят'],
      'вне области, штраф 212 < 300: пробный шаг принят'],
    [-0.5, 3, [[4.5, 400], [5.5, 1.7e38]], 'пробный шаг по x1 (без изменения)',
      ['x1 − 0.5 = 4.5: f = 400 ≥ 300, отвергнут', 'x1 + 0.5 = 5.5: вне области, штраф 1.7e+38 ≥ 300, отвергнут'],
      'в обеих пробах f не ниже 300: x1 не меняется'],
  ];
  for (const [step, outcome, trials, kind, said, decision] of cases) {
    const r = probe(step, outcome, trials);
    assert.equal(text(block.kindParts(r, 0)), kind);
    assert.deepEqual(explain.trialsOf(r, 0).map((t) => text(explain.trialParts(r, 0, t))), said);
    assert.equal(text(explain.decision(r, 0, 1e-8).parts), decision);
  }
});

test('the title names the block shown, a block asked for that was thinned out or is not in the run', () => {
  assert.equal(block.blockTitle(run, 3), 'Блок 7 из 12');
  assert.equal(block.blockTitle(run, 3, 7), 'Блок 7 из 12');
  assert.equal(block.blockTitle(run, 3, 6),
    'Блока 6 из 12 на странице нет (прогон прорежен); показан ближайший сохранённый — блок 7');
  assert.equal(block.blockTitle(run, 5, 20), 'Блок 12 из 12 (блока 20 в прогоне нет)');
  assert.equal(block.blockTitle(run, 0, 0), 'Блок 1 из 12 (блока 0 в прогоне нет)');
});

test('the values table: the point for a block that has one, the base point always, at full precision', () => {
  const rows = (r, i) => block.blockRows(r, i).map(([name, parts]) => [name, text(parts)]);
  assert.deepEqual(rows(run, 3), [
    ['Действие', 'поиск по образцу'], ['Режим', 'после поиска по образцу'], ['Длина шага', '2'],
    ['Количество вычислений функции', '9'], ['Значение функции', '44'], ['x1', '3'], ['x2', '1'],
    ['Значение функции в базисной точке', '134'], ['базисная x1', '3'], ['базисная x2', '5']]);
  assert.deepEqual(rows(run, 5), [
    ['Действие', 'уменьшение длины шага'], ['Режим', 'от базисной точки'], ['Длина шага', '-0.2'],
    ['Количество вычислений функции', '12'], ['Значение функции в базисной точке', '44'], ['базисная x1', '3'],
    ['базисная x2', '1']]);
  // Each number is the double itself, for the engine to write.
  const fine = smallRun({ x: [[0.1 + 0.2, 3, 3, 3, 3, 3], [1 / 3, 5, 3, 1, 1, 1]] });
  const values = Object.fromEntries(block.blockRows(fine, 0));
  assert.deepEqual([values.x1, values.x2], [[{ v: 0.1 + 0.2 }], [{ v: 1 / 3 }]]);
});

test('the charts run from the first block to the last, and scale what can be drawn', () => {
  assert.equal(charts.chartX(400, 12, 1), 6);
  assert.equal(charts.chartX(400, 12, 12), 394);
  assert.equal(charts.chartX(400, 1, 1), 6);  // one block: no division by zero
  // The base values from 44 to 300; |step| in powers of ten, its texts unsigned.
  assert.deepEqual(charts.valueRange(run), { lo: 44, hi: 300, loText: '44', hiText: '300' });
  const steps = charts.stepRange(run);
  assert.deepEqual([steps.loText, steps.hiText], ['0.2', '2']);
  assert.ok(Math.abs(steps.lo - Math.log10(0.2)) < 1e-15 && Math.abs(steps.hi - Math.log10(2)) < 1e-15);
  assert.equal(charts.scaled(44, 44, 250, 24, 84), 84);
  assert.equal(charts.scaled(250, 44, 250, 24, 84), 24);
  assert.equal(charts.scaled(5, 5, 5, 24, 84), 54);
  // Nothing to scale: no texts.
  const infeasible = { K: 1, N: 2, total: 1, C: { num: [1], kind: [0], step: [0], bval: [1.7e38] } };
  assert.deepEqual([charts.valueRange(infeasible).loText, charts.stepRange(infeasible).hiText], ['', '']);
});
