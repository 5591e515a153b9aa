// The page's data read back: the columns, the numbers' texts and what a block gives the views.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const data = require('../../../searchview/page/data.js');
const { encodeColumn, encodeNumbers, makeData, SMALL_BLOCKS, TITLES } = require('./fixture.js');

test('a column is read as it is written', () => {
  // Hand-coded: 5, 3, 3, 40 as the differences 5, -2, 0, 37 (zigzag 10, 3, 0, 74 = 10 + 2 * 32).
  assert.deepEqual(Array.from(data.column('KDAqC', true, 4)), [5, 3, 3, 40]);
  const cases = [
    [[0, 1, 31, 32, 33, 1023, 1024, 2 ** 40, 2 ** 52 + 1], false],
    [[0, -1, 1, -2, 5000, -5000, 2 ** 45, -(2 ** 45), 0], true],
    [[7, 7, 7, 7], true],
  ];
  for (const [values, delta] of cases) {
    const text = encodeColumn(values, delta);
    assert.deepEqual(Array.from(data.column(text, delta, values.length)), values, text);
  }
});

test('the numbers are read as written, each against one of the three before it', () => {
  assert.deepEqual(data.numberTexts('AEEBFEaBAMcs9g'), ['44', '4.5', '-1e+38']);
  const texts = ['3', '3.0000000000000004', '3.0000000000000013', '2.9999999999999996',
    '3.0000000000000013', '1.7e+38', '-0.2', '1e-8', '12345678901234567000', '12345678901234567001', '-1.2345678901234567e-300', '0', ''];
  assert.deepEqual(data.numberTexts(encodeNumbers(texts)), texts);
});

test('a block gives its trace lines, its point and the nearest kept block', () => {
  const run = data.readRun(makeData(2, SMALL_BLOCKS));
  assert.equal(run.K, 6);
  assert.deepEqual(run.traceLines(0), [TITLES[0] + 'f = 250', 'x1 = 5', 'x2 = 5']);
  assert.deepEqual(run.traceLines(3), [TITLES[2] + 'f = 44', 'x1 = 3', 'x2 = 1']);
  // A step reduction has one line, and is drawn at its base point.
  assert.deepEqual(run.traceLines(5), [TITLES[4] + '0.2']);
  assert.equal(run.hasPoint(5), false);
  assert.deepEqual([run.markX(5), run.markY(5)], [3, 1]);
  assert.deepEqual([run.markX(1), run.markY(1)], [3, 5]);
  assert.deepEqual([run.bx(3), run.by(3)], [3, 5]);
  assert.equal(run.NV[run.C.val[2]], 1.7e38);
  // Kept blocks 1, 2, 3, 7, 8, 12; a tie goes to the earlier block.
  const nearest = [[-5, 1], [1, 1], [3, 3], [4, 3], [5, 3], [6, 7], [10, 8], [11, 12], [99, 12]];
  for (const [number, kept] of nearest) {
    assert.equal(run.C.num[run.nearestIndex(number)], kept, 'block ' + number);
  }
});

test('one variable: the plane\'s second coordinate is 0', () => {
  const blocks = [{ number: 1, evaluations: 1, kind: 0, step: '1', value: '147', baseValue: '147',
    point: ['7'], base: ['7'], lines: ['f = 147', 'x1 = 7'] }];
  const run = data.readRun(makeData(1, blocks));
  assert.deepEqual([run.markX(0), run.markY(0), run.by(0)], [7, 0, 0]);
  assert.deepEqual(run.traceLines(0), [TITLES[0] + 'f = 147', 'x1 = 7']);
});
