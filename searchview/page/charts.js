// The charts beside the plane: the base value (or, on a log scale, how far it lies above the last
// block's), |step| on a log scale and the evaluation count, block by block over a range of block
// numbers (the whole run until it is zoomed), each with a red line at the current block. A value
// that a scale cannot draw (the penalty, a zero step, a difference of zero) is a mark on a band
// above or below the chart; where a thinned run left blocks out, a bar runs under the chart.
(function (hj) {
'use strict';
const data = hj.run || require('./run.js');

const CHART_PAD = 6;
const FONT = '16px sans-serif';
const LINE = '#17803d', PENALTY = '#c00', ZERO = '#00c', BELOW = '#806', THINNED = '#a35200';
// What a difference from the last block's value is (the engine's): to scale, zero, the penalty,
// below it.
const GAP = 0, GAP_ZERO = 1, GAP_PENALTY = 2, GAP_BELOW = 3;

// The x of block `number` on a chart `width` pixels wide that shows the blocks `from` to `to`.
function chartX(width, to, number, from = 1) {
  const span = Math.max(to - from, 1);
  return CHART_PAD + (number - from) / span * (width - 2 * CHART_PAD);
}

// The block number at pixel x of such a chart, within from … to.
function blockAt(width, from, to, x) {
  const n = Math.round(from + (x - CHART_PAD) / (width - 2 * CHART_PAD) * (to - from));
  return Math.max(from, Math.min(to, n));
}

// The kept indices a … b of the blocks numbered from … to (a > b when none is kept there).
function visible(run, from, to) {
  const { K, C } = run;
  let a = 0, b = K;
  for (let lo = 0, hi = K; lo < hi;) {
    const mid = (lo + hi) >> 1;
    if (C.num[mid] < from) lo = a = mid + 1; else hi = mid;
  }
  for (let lo = a, hi = K; lo < hi;) {
    const mid = (lo + hi) >> 1;
    if (C.num[mid] <= to) lo = mid + 1; else hi = b = mid;
  }
  return [a, b - 1];
}

// The least and the greatest of the values `value(i)` over the kept blocks a … b whose value
// `counts`, and their texts `text(i)` (empty when none counts).
function range(a, b, value, text, counts) {
  let lo = Infinity, hi = -Infinity, loText = '', hiText = '';
  for (let i = a; i <= b; i++) {
    if (!counts(i)) continue;
    const v = value(i);
    if (v < lo) { lo = v; loText = text(i); }
    if (v > hi) { hi = v; hiText = text(i); }
  }
  return { lo, hi, loText, hiText };
}

// The base values that are drawn to scale (an infeasible one is not); |step| in powers of ten (a
// zero step is not); the differences from the last block's value in powers of ten (only those
// above zero, and not the penalty's); each with the texts of its ends, over the kept blocks a … b.
function valueRange(run, a = 0, b = run.K - 1, text = String) {
  const { C } = run;
  return range(a, b, (i) => C.bval[i], (i) => text(C.bval[i]), (i) => C.bval[i] < data.PENALTY_FROM);
}
function stepRange(run, a = 0, b = run.K - 1, text = String) {
  const { C } = run;
  return range(a, b, (i) => Math.log10(Math.abs(C.step[i])), (i) => text(Math.abs(C.step[i])),
    (i) => C.step[i] !== 0);
}
function gapRange(run, a = 0, b = run.K - 1, text = String) {
  const g = run.gaps;
  return range(a, b, (i) => Math.log10(g[2 * i]), (i) => text(g[2 * i]), (i) => g[2 * i + 1] === GAP);
}

// The y of `v` between `top` and `bottom` for values from lo to hi; the middle when they are one.
function scaled(v, lo, hi, top, bottom) {
  return hi > lo ? bottom - (v - lo) / (hi - lo) * (bottom - top) : (top + bottom) / 2;
}

// Where the parts of a chart `h` pixels high lie: the plot between top and bottom, the bands of
// the marks above and below it, the bar of the thinned stretch, the lines of text.
function bands(h) {
  return { top: 30, bottom: h - 50, above: 23, below: h - 45, bar: h - 39, lowText: h - 18, numbers: h - 2 };
}

// The charts of `run` on the canvases `value`, `step` and `evaluations`. `options.reading` makes
// the texts of numbers (the engine's reading form); `options.penaltyText` is the penalty's.
function createCharts(run, canvases, options = {}) {
  const { K, C } = run;
  const reading = options.reading || String;
  const penaltyText = options.penaltyText || '1.7E38';
  const [, firstOut, lastOut, stride] = run.leftOut || [0, 0, 0, 1];
  // The blocks shown and the value chart's scale.
  const state = { from: 1, to: Math.max(run.total, 1), log: false };
  const x = (c, number) => chartX(c.width, state.to, number, state.from);
  let current = 0;

  // Draws y(i) for every shown block i, but for those a special picks out, which get a mark on
  // its band and, when there are any, its note; with the thinned stretch's bar. Returns the image
  // and what it drew.
  function renderChart(canvas, y, specials, labelTop, labelBottom) {
    const c = document.createElement('canvas');
    c.width = canvas.width; c.height = canvas.height;
    const cg = c.getContext('2d');
    const at = bands(c.height);
    const [a, b] = visible(run, state.from, state.to);
    const drawn = { plotted: 0, marks: {}, marked: {}, bar: null };
    cg.fillStyle = '#fff'; cg.fillRect(0, 0, c.width, c.height);
    const special = (i) => specials.find((s) => s.pick(i));
    cg.save();
    cg.beginPath(); cg.rect(CHART_PAD, 0, c.width - 2 * CHART_PAD, c.height); cg.clip();
    cg.strokeStyle = LINE; cg.lineWidth = 1.5;
    cg.beginPath();
    // With several blocks to a pixel column, a column is drawn as its least, greatest and last
    // value. The blocks just outside the range carry the line to the edges.
    const columns = b - a + 1 > 4 * c.width;
    let drawing = false, column = null;
    const flush = () => {
      if (!column) return;
      cg.lineTo(column.x, column.lo); cg.lineTo(column.x, column.hi); cg.lineTo(column.x, column.last);
      column = null;
    };
    for (let i = Math.max(a - 1, 0); i <= Math.min(b + 1, K - 1); i++) {
      if (special(i)) { flush(); drawing = false; continue; }
      if (i >= a && i <= b) drawn.plotted++;
      const xi = x(c, C.num[i]), v = y(i);
      if (!drawing) { cg.moveTo(xi, v); drawing = true; continue; }
      if (!columns) { cg.lineTo(xi, v); continue; }
      const px = Math.round(xi);
      if (column && column.x === px) {
        column.lo = Math.min(column.lo, v); column.hi = Math.max(column.hi, v); column.last = v;
        continue;
      }
      flush();
      column = { x: px, lo: v, hi: v, last: v };
    }
    flush();
    cg.stroke();
    for (const s of specials) {
      cg.fillStyle = s.color;
      let lastMark = -1, count = 0;
      const marked = drawn.marked[s.name] = [];  // the first blocks marked, for a look
      for (let i = a; i <= b; i++) {
        if (special(i) !== s) continue;
        if (count++ < 100) marked.push(C.num[i]);
        const xi = Math.round(x(c, C.num[i]));
        if (xi === lastMark) continue;
        lastMark = xi;
        cg.fillRect(xi - 1, s.y(at) - 3, 3, 6);
      }
      drawn.marks[s.name] = count;
    }
    // The stretch where blocks were left out, as a bar under the plot.
    if (firstOut > 0 && firstOut <= state.to && lastOut >= state.from) {
      const x0 = x(c, Math.max(firstOut, state.from)), x1 = x(c, Math.min(lastOut, state.to));
      cg.fillStyle = THINNED;
      cg.fillRect(x0, at.bar, Math.max(x1 - x0, 2), 4);
      drawn.bar = [x0, x1];
    }
    cg.restore();
    cg.font = FONT;
    const right = (t, baseline) => cg.fillText(t, c.width - CHART_PAD - cg.measureText(t).width, baseline);
    // The notes of the specials there are, each beside its band.
    for (const s of specials) {
      if (!drawn.marks[s.name]) continue;
      cg.fillStyle = s.color;
      right('■ ' + s.note, s.below ? at.lowText : 16);
    }
    cg.fillStyle = '#444';
    cg.fillText(labelTop, CHART_PAD + 2, 16);
    cg.fillText(labelBottom, CHART_PAD + 2, at.lowText);
    // The block numbers at the ends of the axis.
    cg.fillText('блок ' + state.from, CHART_PAD, at.numbers);
    right('блок ' + state.to, at.numbers);
    return { image: c, drawn };
  }

  const above = (at) => at.above, below = (at) => at.below;
  const penalty = { name: 'penalty', y: above, color: PENALTY, note: 'штраф ' + penaltyText };
  function valueChart() {
    const canvas = canvases.value;
    const at = bands(canvas.height);
    const [a, b] = visible(run, state.from, state.to);
    if (state.log) {
      // The differences above zero on a log scale; zero and the penalty are marks.
      const g = run.gaps;
      const { lo, hi, loText, hiText } = gapRange(run, a, b, reading);
      const y = (i) => scaled(Math.log10(g[2 * i]), lo, hi, at.top, at.bottom);
      return renderChart(canvas, y, [
        { ...penalty, pick: (i) => g[2 * i + 1] === GAP_PENALTY },
        { name: 'zero', y: below, color: ZERO, note: '0 — как в последнем блоке', below: true,
          pick: (i) => g[2 * i + 1] === GAP_ZERO },
        { name: 'below', y: below, color: BELOW, note: 'ниже последнего', below: true,
          pick: (i) => g[2 * i + 1] === GAP_BELOW },
      ], hiText ? 'до ' + hiText : '', loText ? 'от ' + loText : '');
    }
    // The base value; an infeasible value is marked on the top band, not drawn to scale.
    const { lo, hi, loText, hiText } = valueRange(run, a, b, reading);
    const y = (i) => scaled(C.bval[i], lo, hi, at.top, at.bottom);
    return renderChart(canvas, y, [{ ...penalty, pick: (i) => C.bval[i] >= data.PENALTY_FROM }],
      hiText ? 'наибольшее ' + hiText : '', loText ? 'наименьшее ' + loText : '');
  }
  function stepChart() {
    // |Step| on a log scale; a zero step is marked on the bottom band.
    const canvas = canvases.step;
    const at = bands(canvas.height);
    const [a, b] = visible(run, state.from, state.to);
    const { lo, hi, loText, hiText } = stepRange(run, a, b, reading);
    const y = (i) => scaled(Math.log10(Math.abs(C.step[i])), lo, hi, at.top, at.bottom);
    return renderChart(canvas, y, [{ name: 'zero', y: below, color: ZERO, note: 'шаг равен нулю',
      below: true, pick: (i) => C.step[i] === 0 }], hiText, loText);
  }
  function evaluationsChart() {
    const canvas = canvases.evaluations;
    const at = bands(canvas.height);
    const [a, b] = visible(run, state.from, state.to);
    const first = a <= b ? C.ev[Math.max(a - 1, 0)] : 0, last = a <= b ? C.ev[b] : 0;
    const y = (i) => scaled(C.ev[i], a > 0 ? first : 0, last, at.top, at.bottom);
    return renderChart(canvas, y, [], String(last), String(a > 0 ? first : 0));
  }

  // The charts' images, each made by its builder; the page calls them one by one, so that no
  // single call holds it long.
  const makers = K > 0 ? [valueChart, stepChart, evaluationsChart] : [];
  const charts = [];
  const builders = makers.map((make, k) => () => {
    const canvas = [canvases.value, canvases.step, canvases.evaluations][k];
    charts[k] = [canvas, make()];
  });

  function draw(at = current, selection = null) {
    current = at;
    for (const [canvas, made] of charts) {
      const cg = canvas.getContext('2d');
      cg.drawImage(made.image, 0, 0);
      const number = C.num[current];
      if (number >= state.from && number <= state.to) {
        const xc = x(canvas, number);
        cg.strokeStyle = '#f00'; cg.lineWidth = 2;
        cg.beginPath(); cg.moveTo(xc, 0); cg.lineTo(xc, canvas.height); cg.stroke();
      }
      if (selection) {
        cg.strokeStyle = '#0050ff'; cg.lineWidth = 2;
        cg.strokeRect(Math.min(...selection), 1, Math.abs(selection[1] - selection[0]), canvas.height - 2);
      }
    }
  }

  // Shows the blocks from … to, the value chart on a log scale or not: the images made again.
  function setView(view) {
    Object.assign(state, view);
    builders.forEach((build) => build());
    draw();
  }

  // What the charts show: the blocks, the scale, and for each chart how many blocks it drew as
  // points, how many as marks of each kind, and the bar's ends.
  const shown = () => ({ ...state, charts: charts.map(([canvas, made]) => ({ id: canvas.id, ...made.drawn })) });

  return { draw, builders, setView, shown, view: () => ({ ...state }) };
}

hj.charts = { chartX, blockAt, visible, valueRange, stepRange, gapRange, scaled, bands, createCharts,
  GAP, GAP_ZERO, GAP_PENALTY, GAP_BELOW };
if (typeof module !== 'undefined') module.exports = hj.charts;
})(globalThis.hjsearch = globalThis.hjsearch || {});
