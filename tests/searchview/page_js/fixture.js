// A small run in the page's data coding, made here from the coding's description (the writer is
// C++), for the tests of the page's scripts.
'use strict';

const DIGITS = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_';

// A column: each integer as base-32 groups, low first, 32 added to a group when more follow; in a
// delta column the differences from the integer before, zigzag coded.
function encodeColumn(values, delta) {
  let text = '', previous = 0;
  for (const value of values) {
    let code = value;
    if (delta) {
      const d = value - previous;
      previous = value;
      code = d >= 0 ? 2 * d : -2 * d - 1;
    }
    while (code >= 32) { text += DIGITS[32 + (code % 32)]; code = Math.floor(code / 32); }
    text += DIGITS[code];
  }
  return text;
}

// The numbers' texts, each against the one of the three before it that shares the longest
// beginning (up to 31 characters).
const SYMBOLS = '0123456789.e-+';
function encodeNumbers(texts) {
  let out = '';
  const twelve = (bits) => { out += DIGITS[bits & 63] + DIGITS[bits >> 6]; };
  texts.forEach((t, index) => {
    let back = 0, shared = 0;
    for (let b = 1; b <= 3 && b <= index; b++) {
      const other = texts[index - b];
      let common = 0;
      while (common < other.length && common < t.length && common < 31 && other[common] === t[common]) common++;
      if (common > shared) { shared = common; back = b; }
    }
    const rest = t.length - shared;
    twelve(back | shared << 2 | rest << 7);
    for (let i = shared; i < t.length; i += 3) {
      let packed = 0;
      for (let k = 0; k < 3 && i + k < t.length; k++) packed |= SYMBOLS.indexOf(t[i + k]) << (4 * k);
      twelve(packed);
    }
  });
  return out;
}

const TITLES = ['Начало: ', 'Проба: ', 'Образец: ', 'Возврат: ', 'Шаг: '];

// The data object of a run of blocks given as { number, evaluations, kind, outcome, coordinate,
// mode, step, value, point, base, lines }, the numbers as texts; a step reduction (kind 4) has no
// value, point or lines after the first.
function makeData(n, blocks, extra = {}) {
  const numbers = [], index = new Map();
  const number = (t) => {
    if (!index.has(t)) { index.set(t, numbers.length); numbers.push(t); }
    return index.get(t);
  };
  const lines = [], lineIndex = new Map();
  const line = (t) => {
    if (!lineIndex.has(t)) { lineIndex.set(t, lines.length); lines.push(t); }
    return lineIndex.get(t);
  };
  const col = (f) => blocks.map(f);
  let last = {};
  const repeat = (key, f) => blocks.map((b) => {
    const v = f(b);
    if (v !== undefined) last[key] = v;
    return last[key] === undefined ? 0 : last[key];
  });
  const D = {
    n, total: blocks.length ? blocks[blocks.length - 1].number : 0, kept: blocks.length,
    finished: true, view: [3, 1, 10], found: 44, ending: 'конец', thinning: 'все',
    titles: TITLES,
    num: encodeColumn(col((b) => b.number), true),
    ev: encodeColumn(col((b) => b.evaluations), true),
    kind: encodeColumn(col((b) => b.kind), false),
    out: encodeColumn(col((b) => b.outcome || 0), false),
    coord: encodeColumn(col((b) => b.coordinate || 0), false),
    mode: encodeColumn(col((b) => b.mode || 0), false),
    step: encodeColumn(col((b) => number(b.step)), true),
  };
  D.val = encodeColumn(repeat('val', (b) => (b.kind === 4 ? undefined : number(b.value))), true);
  D.bval = encodeColumn(col((b) => number(b.baseValue)), true);
  D.x = [], D.b = [], D.ln = [];
  for (let k = 0; k < n; k++) {
    D.x.push(encodeColumn(repeat('x' + k, (b) => (b.kind === 4 ? undefined : number(b.point[k]))), true));
    D.b.push(encodeColumn(col((b) => number(b.base[k])), true));
  }
  for (let k = 0; k <= n; k++) {
    D.ln.push(encodeColumn(repeat('l' + k, (b) => (k < b.lines.length ? line(b.lines[k]) : undefined)), true));
  }
  D.numbers = encodeNumbers(numbers);
  D.lines = lines;
  return Object.assign(D, extra);
}

// The first blocks of the search from (5, 5) with step 2, and a step reduction after them.
const SMALL_BLOCKS = [
  { number: 1, evaluations: 1, kind: 0, step: '2', value: '250', baseValue: '250',
    point: ['5', '5'], base: ['5', '5'], lines: ['f = 250', 'x1 = 5', 'x2 = 5'] },
  { number: 2, evaluations: 3, kind: 1, outcome: 2, coordinate: 1, step: '2', value: '134',
    baseValue: '250', point: ['3', '5'], base: ['5', '5'], lines: ['f = 134', 'x1 = 3', 'x2 = 5'] },
  { number: 3, evaluations: 6, kind: 1, outcome: 2, coordinate: 2, step: '2', value: '1.7e+38',
    baseValue: '250', point: ['3', '3'], base: ['5', '5'], lines: ['f = 1.7E38', 'x1 = 3', 'x2 = 3'] },
  { number: 7, evaluations: 9, kind: 2, mode: 1, step: '2', value: '44', baseValue: '134',
    point: ['3', '1'], base: ['3', '5'], lines: ['f = 44', 'x1 = 3', 'x2 = 1'] },
  { number: 8, evaluations: 12, kind: 3, step: '2', value: '44', baseValue: '44',
    point: ['3', '1'], base: ['3', '1'], lines: ['f = 44', 'x1 = 3', 'x2 = 1'] },
  { number: 12, evaluations: 12, kind: 4, step: '-0.2', baseValue: '44', base: ['3', '1'],
    lines: ['0.2'] },
];

module.exports = { encodeColumn, encodeNumbers, makeData, SMALL_BLOCKS, TITLES };
