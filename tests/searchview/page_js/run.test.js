// The run as the page gets it from the engine: its end, its blocks and their lines, a stop after
// a block, the refused inputs, and the geometry of a view.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const run = require('../../../searchview/page/run.js');
const { loadEngine } = require('./engine.js');

const engine = loadEngine();
const needsEngine = { skip: engine ? false : 'no engine (HJ_ENGINE_JS): a build without the page' };

test('the runs end as the program ends them', needsEngine, async () => {
  const m = await engine;
  const cases = [
    // inputs, stop, code, blocks, the message, whether the explanation names the text
    [['2', '5', '5', '2'], -1, 0, 37, '', null],
    [['2', '5', '5', '2'], 5, -1, 5, '', null],
    [['2', '5', '5', '2'], 0, -1, 0, '', null],
    [['2', '5', 'x'], -1, 106, 0, 'Runtime error 106', '"x"'],
    [['2', '5'], -1, 106, 0, 'Runtime error 106', null],
    [['11'], -1, 201, 0, 'Runtime error 201', '11'],
    [['2', '1E38', '1E38', '1'], -1, 205, 0, 'Runtime error 205', null],
    [['2', '5E18', '0', '1E19'], -1, 205, 1, 'Runtime error 205', null],
  ];
  for (const [inputs, stop, code, blocks, message, named] of cases) {
    const r = run.readRun(m, run.runSearch(m, inputs, stop));
    const what = inputs.join(' ') + ' stop ' + stop;
    assert.equal(r.code, code, what);
    assert.equal(r.total, blocks, what);
    assert.equal(r.keptBlocks, blocks, what);
    assert.equal(r.message, message, what);
    assert.equal(r.explanation === '', code <= 0, what);
    if (named) assert.ok(r.explanation.includes(named), what + ': ' + r.explanation);
    assert.equal(r.report !== '', code === 0, what);
  }
});

test('the blocks give their lines, exact numbers and the nearest kept block', needsEngine, async () => {
  const m = await engine;
  const r = run.readRun(m, run.runSearch(m, ['2', '5', '5', '2']));
  assert.deepEqual(Array.from(r.inputsRead), [2, 5, 5, 2]);
  assert.equal(run.sameAsStored(r, { n: 2, x: [5, 5], step: 2 }), true);
  assert.equal(run.sameAsStored(r, { n: 2, x: [5, 5.000000000001], step: 2 }), false);
  assert.equal(r.traceLines(0).length, 3);
  assert.ok(r.traceLines(0)[0].startsWith('Начальное значение функции'));
  assert.deepEqual([r.px(0), r.py(0), r.columns.baseValue[0], r.columns.step[0]], [5, 5, 300, 2]);
  assert.match(r.report, /Минимум функции равен 44\.000\nКоличество вычислений функции равно 74\n$/);
  assert.equal(r.found, 44);
  for (let i = 0; i < r.keptBlocks; i++) {
    assert.equal(r.traceLines(i).length, r.hasPoint(i) ? 3 : 1);
    assert.equal(r.nearestIndex(r.columns.number[i]), i);
  }
  assert.equal(r.nearestIndex(-5), 0);
  assert.equal(r.nearestIndex(1e12), r.keptBlocks - 1);
  // One variable: the plane's second coordinate is 0.
  const one = run.readRun(m, run.runSearch(m, ['1', '7', '1']));
  assert.deepEqual([one.markX(0), one.markY(0), one.by(0)], [7, 0, 0]);
});

test('a view\'s geometry: the region, its boundaries, the contours and the ticks', needsEngine, async () => {
  const m = await engine;
  const r = run.readRun(m, run.runSearch(m, ['2', '5', '5', '2']));
  const g = r.geometry({ cx: 2, cy: 2, w: 8 }, 800, 600);
  // The view from (-2, -1) to (6, 5): x1 = 0, x2 = 0 and x1 + x2 = 4 all cross it.
  assert.equal(g.boundaries.length, 3);
  assert.ok(g.feasible.length >= 3);
  for (const [x, y] of g.feasible) assert.ok(x >= -1e-9 && x <= 800 + 1e-9 && y >= -1e-9 && y <= 600 + 1e-9);
  assert.ok(g.contours.length >= 5);
  for (const level of g.contours) {
    for (const s of level) assert.equal(s.length, 4);
  }
  assert.equal(g.ticks.spacing, 1);
  assert.deepEqual(g.ticks.x1, [-2, -1, 0, 1, 2, 3, 4, 5, 6]);
});

test('the contours\' labels lie on their lines, clear of the edges, at every size', needsEngine, async () => {
  const m = await engine;
  const r = run.readRun(m, run.runSearch(m, ['2', '5', '5', '2']));
  for (const [width, height] of [[800, 600], [636, 477], [366, 275], [1200, 500]]) {
    const view = r.wholeView(width, height);
    const g = r.geometry(view, width, height);
    const levels = Array.from(m.HEAPF64.subarray(m._hj_contour_levels() / 8, m._hj_contour_levels() / 8 + 1 + g.contours.length));
    assert.equal(levels[0], g.contours.length);
    assert.ok(g.labels.length >= 5, width + 'x' + height + ': ' + g.labels.length + ' labels');
    for (const l of g.labels) {
      // The label is the middle of a segment of the line of its level.
      const line = g.contours[levels.indexOf(l.level, 1) - 1];
      assert.ok(line.some(([x0, y0, x1, y1]) => (x0 + x1) / 2 === l.x && (y0 + y1) / 2 === l.y),
        width + 'x' + height + ': the label of ' + l.level + ' off its line');
      assert.ok(l.x >= 80 && l.x <= width - 40 && l.y >= 16 && l.y <= height - 40, JSON.stringify(l));
    }
  }
});

test('the whole path\'s view of any size shows every kept point', needsEngine, async () => {
  const m = await engine;
  for (const inputs of [['2', '5', '5', '2'], ['1', '7', '1'], ['2', '-5', '-5', '1']]) {
    const r = run.readRun(m, run.runSearch(m, inputs));
    for (const [width, height] of [[800, 600], [636, 477], [366, 275], [1200, 300], [300, 900]]) {
      const v = r.wholeView(width, height);
      const planeGeometry = require('../../../searchview/page/geometry.js').plane(width, height);
      for (let i = 0; i < r.keptBlocks; i++) {
        const x = planeGeometry.sx(v, r.markX(i)), y = planeGeometry.sy(v, r.markY(i));
        assert.ok(x > 0 && x < width && y > 0 && y < height, inputs + ' ' + width + 'x' + height + ': block ' + i);
      }
    }
  }
  // Without a block: the corner of the region.
  const none = run.readRun(m, run.runSearch(m, ['2', '5', 'x']));
  assert.deepEqual(none.wholeView(500, 500), { cx: 2, cy: 2, w: 8 });
  // The path from (5, 5): a wide plane shows it by its height.
  const r = run.readRun(m, run.runSearch(m, ['2', '5', '5', '2']));
  assert.ok(r.wholeView(1200, 300).w > r.wholeView(800, 600).w);
});

test('the ticks\' values read apart at every spacing', needsEngine, async () => {
  const m = await engine;
  const tick = (v, spacing) => m.UTF8ToString(m._hj_tick_text(v, spacing));
  const cases = [[0, 1, '0'], [2, 1, '2'], [2.5, 0.5, '2.5'], [3, 0.5, '3'], [-4, 2, '-4'],
    [10, 5, '10'], [3.000000002, 1e-9, '3.000000002'], [3, 1e-9, '3'], [0.002, 0.001, '0.002'],
    [2e-4, 1e-4, '2E-4'], [2e6, 1e6, '2E6'], [1e20, 1e20, '1E20'], [-0.25, 0.05, '-0.25']];
  for (const [v, spacing, text] of cases) assert.equal(tick(v, spacing), text, v + ' at ' + spacing);
});

test('the geometry is read in the engine\'s order', () => {
  const d = Float64Array.from([
    2, 1, 0, 1, 2, 3, 0,  // two contours: one segment, none
    3, 0, 0, 10, 0, 10, 10,  // a triangle
    1, 5, 5, 6, 6,  // one boundary
    0.5, 2, 1, 1.5, 1, -3,  // ticks
    2, 7, 8, 100, 9, 10, 44]);  // two contours' labels
  assert.deepEqual(run.parseGeometry(d), {
    contours: [[[0, 1, 2, 3]], []], feasible: [[0, 0], [10, 0], [10, 10]],
    boundaries: [[5, 5, 6, 6]], ticks: { spacing: 0.5, x1: [1, 1.5], x2: [-3] },
    labels: [{ x: 7, y: 8, level: 100 }, { x: 9, y: 10, level: 44 }] });
});

test('the end and the thinning in the engine\'s words', needsEngine, async () => {
  const m = await engine;
  const cases = [
    // inputs, stop, the cause of a stop, the sentence
    [['2', '5', '5', '2'], -1, 'finished', 'Поиск завершён: минимум найден.'],
    [['2', '1', '1', '1'], -1, 'finished', 'Поиск завершён, но допустимая точка не найдена: точка,' +
      ' на которой он остановился, лежит вне области, и её значение — штраф.'],
    [['2', '1E38', '1E38', '1'], -1, 'error', 'Поиск прерван: число по модулю превысило наибольшее допустимое' +
      ' значение (переполнение, ошибка 205); показано всё до этого места.'],
    [['2', '5', '5', '2'], 12, 'interrupted', 'Прогон прерван пользователем (Ctrl-C) после блока 12; показано всё до прерывания.'],
    [['2', '5', '5', '2'], 3, 'outputClosed', 'Прогон прерван: вывод закрыт после блока 3; показано всё до этого.'],
    [['2', '5', '5', '2'], 9, 'stopped', 'Прогон остановлен после блока 9; показано всё до остановки.'],
    [['2', '5', 'x'], -1, 'error', ''],
  ];
  for (const [inputs, stop, cause, sentence] of cases) {
    const r = run.readRun(m, run.runSearch(m, inputs, stop));
    assert.equal(r.endingText(cause), sentence, inputs.join(' '));
  }
  assert.equal(run.readRun(m, run.runSearch(m, ['2', '5', '5', '2'])).thinningText(), 'Показаны все блоки прогона: 37.');
});
