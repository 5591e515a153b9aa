// The block panel's texts and the charts' scales, from a small run.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const data = require('../../../searchview/page/data.js');
const block = require('../../../searchview/page/block.js');
const charts = require('../../../searchview/page/charts.js');
const { makeData, SMALL_BLOCKS } = require('./fixture.js');

const run = data.readRun(makeData(2, SMALL_BLOCKS));

test('each kind of block is named, a probe with its coordinate and outcome', () => {
  const names = [0, 1, 2, 3, 4, 5].map((i) => block.kindText(run, i));
  assert.deepEqual(names, ['начальная точка', 'пробный шаг по x1: на −шаг', 'пробный шаг по x2: на −шаг',
    'поиск по образцу', 'замена базисной точки (возврат)', 'уменьшение длины шага']);
});

test('the title names the block shown, and a block asked for that was thinned out', () => {
  assert.equal(block.blockTitle(run, 3), 'Блок 7 из 12');
  assert.equal(block.blockTitle(run, 3, 7), 'Блок 7 из 12');
  assert.equal(block.blockTitle(run, 3, 6), 'Блок 7 из 12 (блок 6 не сохранён, показан ближайший)');
});

test('the values table: the point for a block that has one, the base point always', () => {
  assert.deepEqual(block.blockRows(run, 3), [
    ['Блок', 'поиск по образцу'], ['Режим', 'поиск по образцу'], ['Длина шага', '2'],
    ['Вычислений функции', '9'], ['Значение функции', '44'], ['x1', '3'], ['x2', '1'],
    ['Значение в базисной точке', '134'], ['базисная x1', '3'], ['базисная x2', '5']]);
  assert.deepEqual(block.blockRows(run, 5), [
    ['Блок', 'уменьшение длины шага'], ['Режим', 'базисный'], ['Длина шага', '-0.2'],
    ['Вычислений функции', '12'], ['Значение в базисной точке', '44'], ['базисная x1', '3'],
    ['базисная x2', '1']]);
});

test('the charts run from the first block to the last, and scale what can be drawn', () => {
  assert.equal(charts.chartX(400, 12, 1), 6);
  assert.equal(charts.chartX(400, 12, 12), 394);
  assert.equal(charts.chartX(400, 1, 1), 6);  // one block: no division by zero
  // The base values from 44 to 250; |step| in powers of ten, its texts unsigned.
  assert.deepEqual(charts.valueRange(run), { lo: 44, hi: 250, loText: '44', hiText: '250' });
  const steps = charts.stepRange(run);
  assert.deepEqual([steps.loText, steps.hiText], ['0.2', '2']);
  assert.ok(Math.abs(steps.lo - Math.log10(0.2)) < 1e-15 && Math.abs(steps.hi - Math.log10(2)) < 1e-15);
  assert.equal(charts.scaled(44, 44, 250, 24, 84), 84);
  assert.equal(charts.scaled(250, 44, 250, 24, 84), 24);
  assert.equal(charts.scaled(5, 5, 5, 24, 84), 54);
  // Nothing to scale: no texts.
  const infeasible = data.readRun(makeData(2, [{ number: 1, evaluations: 1, kind: 0, step: '0',
    value: '1.7e+38', baseValue: '1.7e+38', point: ['-1', '-1'], base: ['-1', '-1'],
    lines: ['a', 'b', 'c'] }]));
  assert.deepEqual([charts.valueRange(infeasible).loText, charts.stepRange(infeasible).hiText], ['', '']);
});
