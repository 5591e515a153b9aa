// The block panel's texts as the engine words them from its record, and the charts' scales.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const data = require('../../../searchview/page/run.js');
const charts = require('../../../searchview/page/charts.js');
const { loadEngine } = require('./engine.js');

const engine = loadEngine();
const needsEngine = { skip: engine ? false : 'no engine (HJ_ENGINE_JS): a build without the page' };

// Parts as text, a number in its reading form.
const text = (parts) => parts.map((p) => (typeof p === 'string' ? p : p.reading)).join('');

test('each kind of block is named, a probe with its coordinate and the way it moved it', needsEngine, async () => {
  const m = await engine;
  const r = data.readRun(m, data.runSearch(m, ['2', '5', '5', '2']));
  const named = {};
  for (let i = 0; i < r.keptBlocks; i++) {
    const words = r.words(i);
    named[words.kind] = named[words.kind] || text(words.kindParts);
  }
  assert.deepEqual(named, { start: 'начальная точка', probe: 'пробный шаг по x1 (x1 − 2)',
    pattern: 'поиск по образцу', return: 'замена базисной точки (возврат к ней)',
    reduce: 'уменьшение длины шага' });
});

test('a trial reads by the way it moved the coordinate: a negative step goes down first', needsEngine, async () => {
  const m = await engine;
  const cases = [
    // inputs, block, the block's kind, the trials, the decision
    [['2', '5', '5', '2'], 1, 'пробный шаг по x1 (x1 − 2)',
      ['x1 + 2 = 7: f = 412 ≥ 300, отвергнут', 'x1 − 2 = 3: f = 212 < 300, принят'],
      'f = 212 < 300: пробный шаг принят'],
    [['2', '5', '5', '-2'], 1, 'пробный шаг по x1 (x1 − 2)', ['x1 − 2 = 3: f = 212 < 300, принят'],
      'f = 212 < 300: пробный шаг принят'],
    [['2', '1', '3', '-2'], 1, 'пробный шаг по x1 (x1 + 2)',
      ['x1 − 2 = -1: вне области, штраф 1.7E38 ≥ 60, отвергнут', 'x1 + 2 = 3: f = 108 ≥ 60, отвергнут'],
      'в обеих пробах f не ниже 60: x1 не меняется'],
  ];
  for (const [inputs, i, kind, said, decision] of cases) {
    const words = data.readRun(m, data.runSearch(m, inputs)).words(i);
    const what = inputs.join(' ');
    assert.deepEqual(words.trials.map((t) => text(t.parts)), said, what);
    assert.equal(text(words.decision), decision, what);
    if (words.outcome !== 'unchanged') assert.equal(text(words.kindParts), kind, what);
  }
});

test('the title names the block shown, a block asked for that was thinned out or is not in the run', needsEngine, async () => {
  const m = await engine;
  const r = data.readRun(m, data.runSearch(m, ['2', '5', '5', '2']));
  assert.equal(r.words(3).title, 'Блок 4 из 37');
  assert.equal(r.words(3, 4).title, 'Блок 4 из 37');
  assert.equal(r.words(36, 40).title, 'Блок 37 из 37 (блока 40 в прогоне нет)');
  assert.equal(r.words(0, 0).title, 'Блок 1 из 37 (блока 0 в прогоне нет)');
  const thinned = data.readRun(m, data.runSearch(m, ['2', '100000', '100000', '0.00001']));
  const i = thinned.nearestIndex(50003);
  assert.equal(thinned.words(i, 50003).title, 'Блока 50003 из ' + thinned.total +
    ' на странице нет (прогон прорежен); показан ближайший сохранённый — блок ' + thinned.columns.number[i]);
  assert.equal(thinned.thinningText(), 'Прогон прорежен (блоков в нём: ' + thinned.total +
    '): первые 50000 и последние 50000 показаны все, между ними — каждый ' + thinned.stride +
    '-й; всего показано блоков: ' + thinned.keptBlocks + '.');
});

test('the values table: the point for a block that has one, the base point always, at full precision', needsEngine, async () => {
  const m = await engine;
  const r = data.readRun(m, data.runSearch(m, ['2', '5', '5', '2']));
  const rows = (i) => r.words(i).rows.map((row) => [row.name, text(row.parts)]);
  assert.deepEqual(rows(3), [
    ['Действие', 'поиск по образцу'], ['Режим', 'после поиска по образцу'], ['Длина шага', '2'],
    ['Количество вычислений функции', '8'], ['Значение функции', '1.7E38'], ['x1', '1'], ['x2', '1'],
    ['Значение функции в базисной точке', '108'], ['базисная x1', '3'], ['базисная x2', '3']]);
  const reduce = r.words(r.keptBlocks - 1);
  assert.equal(reduce.kind, 'reduce');
  assert.deepEqual(reduce.rows.map((row) => row.name), ['Действие', 'Режим', 'Длина шага',
    'Количество вычислений функции', 'Значение функции в базисной точке', 'базисная x1', 'базисная x2']);
  // Each number has its exact value beside its reading.
  const fine = data.readRun(m, data.runSearch(m, ['1', '0.1', '0.3']));
  assert.deepEqual(fine.words(0).rows[5].parts, [{ reading: '0.1', exact: String(fine.columns.point[0][0]) }]);
});

test('the charts run from the first block to the last, and scale what can be drawn', () => {
  assert.equal(charts.chartX(400, 12, 1), 6);
  assert.equal(charts.chartX(400, 12, 12), 394);
  assert.equal(charts.chartX(400, 1, 1), 6);  // one block: no division by zero
  // The base values from 44 to 300 but the penalty's; |step| in powers of ten, its texts unsigned.
  const run = { keptBlocks: 4, columns: { baseValue: [300, 1.7e38, 134, 44], baseFeasible: [1, 0, 1, 1], step: [2, 2, -0.2, 2] } };
  assert.deepEqual(charts.valueRange(run), { lo: 44, hi: 300, loText: '44', hiText: '300' });
  const steps = charts.stepRange(run);
  assert.deepEqual([steps.loText, steps.hiText], ['0.2', '2']);
  assert.ok(Math.abs(steps.lo - Math.log10(0.2)) < 1e-15 && Math.abs(steps.hi - Math.log10(2)) < 1e-15);
  assert.equal(charts.scaled(44, 44, 250, 24, 84), 84);
  assert.equal(charts.scaled(250, 44, 250, 24, 84), 24);
  assert.equal(charts.scaled(5, 5, 5, 24, 84), 54);
  // Nothing to scale: no texts.
  const infeasible = { keptBlocks: 1, columns: { baseValue: [1.7e38], baseFeasible: [0], step: [0] } };
  assert.deepEqual([charts.valueRange(infeasible).loText, charts.stepRange(infeasible).hiText], ['', '']);
});
