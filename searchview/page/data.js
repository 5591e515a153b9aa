// The run as the page's data holds it: the columns and the tables of texts decoded, and what the
// other parts ask of a block. It formats no number of the run: every text it gives comes from the
// data's tables.
(function (hj) {
'use strict';

// The columns: see the writer for the coding.
const DIGIT = new Int8Array(128).fill(-1);
'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_'.split('')
  .forEach((c, i) => { DIGIT[c.charCodeAt(0)] = i; });
function column(text, delta, count) {
  const out = new Float64Array(count);
  let k = 0, previous = 0, v = 0, scale = 1;
  for (let i = 0; i < text.length; i++) {
    const g = DIGIT[text.charCodeAt(i)];
    v += (g & 31) * scale;
    if (g & 32) { scale *= 32; continue; }
    let x = v;
    if (delta) { x = previous + (v % 2 ? -(v + 1) / 2 : v / 2); previous = x; }
    out[k++] = x;
    v = 0; scale = 1;
  }
  return out;
}

// The numbers' texts: see the writer for the coding.
const SYMBOLS = '0123456789.e-+';
function numberTexts(text) {
  const out = [];
  const twelve = (i) => DIGIT[text.charCodeAt(i)] | DIGIT[text.charCodeAt(i + 1)] << 6;
  for (let i = 0; i < text.length;) {
    const head = twelve(i);
    i += 2;
    const back = head & 3, shared = (head >> 2) & 31, rest = head >> 7;
    let t = back ? out[out.length - back].slice(0, shared) : '';
    for (let k = 0; k < rest; k += 3, i += 2) {
      const packed = twelve(i);
      for (let m = 0; m < 3 && k + m < rest; m++) t += SYMBOLS[(packed >> (4 * m)) & 15];
    }
    out.push(t);
  }
  return out;
}

const START = 0, PROBE = 1, PATTERN = 2, RETURN = 3, REDUCE = 4;
const PENALTY_FROM = 1e38;

// The run of the data object D: its kept blocks by index 0 … K − 1.
function readRun(D) {
  const K = D.kept, N = D.n;
  const col = (text, delta) => column(text, delta, K);
  const C = {
    num: col(D.num, true), ev: col(D.ev, true), kind: col(D.kind, false),
    out: col(D.out, false), coord: col(D.coord, false), mode: col(D.mode, false),
    step: col(D.step, true), val: col(D.val, true), bval: col(D.bval, true),
    x: D.x.map((t) => col(t, true)), b: D.b.map((t) => col(t, true)),
    ln: D.ln.map((t) => col(t, true)),
  };
  const NT = numberTexts(D.numbers);
  const NV = Float64Array.from(NT, Number);
  const LT = D.lines;

  const hasPoint = (i) => C.kind[i] !== REDUCE;
  const px = (i) => NV[C.x[0][i]];
  const py = (i) => (N >= 2 ? NV[C.x[1][i]] : 0);
  const bx = (i) => NV[C.b[0][i]];
  const by = (i) => (N >= 2 ? NV[C.b[1][i]] : 0);
  // The point a block is drawn at: its point, or for a step reduction the base point.
  const markX = (i) => (hasPoint(i) ? px(i) : bx(i));
  const markY = (i) => (hasPoint(i) ? py(i) : by(i));

  function traceLines(i) {
    const count = hasPoint(i) ? N + 1 : 1;
    const out = [];
    for (let k = 0; k < count; k++) out.push((k ? '' : D.titles[C.kind[i]]) + LT[C.ln[k][i]]);
    return out;
  }

  // The index of the kept block nearest to block `number`.
  function nearestIndex(number) {
    let lo = 0, hi = K - 1;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if (C.num[mid] < number) lo = mid + 1; else hi = mid;
    }
    if (lo > 0 && number - C.num[lo - 1] <= C.num[lo] - number) lo--;
    return lo;
  }

  return {
    D, K, N, C, NT, NV, hasPoint, px, py, bx, by, markX, markY, traceLines, nearestIndex,
  };
}

hj.data = { column, numberTexts, readRun, START, PROBE, PATTERN, RETURN, REDUCE, PENALTY_FROM };
if (typeof module !== 'undefined') module.exports = hj.data;
})(globalThis.hjsearch = globalThis.hjsearch || {});
