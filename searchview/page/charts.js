// The charts beside the plane: the base value (or on a log scale f − f(last block)), |step| on a
// log scale and the evaluation count over a range of block numbers, with a red line at the
// current block. What a scale cannot draw (the penalty, a zero step, a difference of zero) is a
// mark on a band above or below; a bar under the chart marks where a thinned run left blocks out.
(function (hj) {
'use strict';
const { say } = hj.words || require('./words.js');
const CHART_PAD = 6;
const FONT = '16px sans-serif';
const LINE = '#17803d', PENALTY = '#c00', ZERO = '#00c', BELOW = '#806', THINNED = '#a35200';

// The x of block `number` on a chart `width` pixels wide of the blocks from … to.
function chartX(width, to, number, from = 1) {
  const span = Math.max(to - from, 1);
  return CHART_PAD + (number - from) / span * (width - 2 * CHART_PAD);
}

// The block at pixel x of such a chart.
function blockAt(width, from, to, x) {
  const n = Math.round(from + (x - CHART_PAD) / (width - 2 * CHART_PAD) * (to - from));
  return Math.max(from, Math.min(to, n));
}

// The kept indices a … b of the blocks numbered from … to (a > b when none is kept there).
function visible(run, from, to) {
  const { keptBlocks, columns } = run;
  let a = 0, b = keptBlocks;
  for (let lo = 0, hi = keptBlocks; lo < hi;) {
    const mid = (lo + hi) >> 1;
    if (columns.number[mid] < from) lo = a = mid + 1; else hi = mid;
  }
  for (let lo = a, hi = keptBlocks; lo < hi;) {
    const mid = (lo + hi) >> 1;
    if (columns.number[mid] <= to) lo = mid + 1; else hi = b = mid;
  }
  return [a, b - 1];
}

// The least and the greatest value(i) over the kept blocks a … b that count, with their texts.
function range(a, b, value, text, counts) {
  let lo = Infinity, hi = -Infinity, loAt = -1, hiAt = -1;
  for (let i = a; i <= b; i++) {
    if (!counts(i)) continue;
    const v = value(i);
    if (v < lo) { lo = v; loAt = i; }
    if (v > hi) { hi = v; hiAt = i; }
  }
  return { lo, hi, loText: loAt < 0 ? '' : text(loAt), hiText: hiAt < 0 ? '' : text(hiAt) };
}

// The ranges drawn to scale: base values but the penalty (a base point outside the region, by the
// engine), |step| but zero in powers of ten, the differences above zero in powers of ten.
function valueRange(run, a = 0, b = run.keptBlocks - 1, text = String) {
  const { columns } = run;
  return range(a, b, (i) => columns.baseValue[i], (i) => text(columns.baseValue[i]), (i) => columns.baseFeasible[i] === 1);
}
function stepRange(run, a = 0, b = run.keptBlocks - 1, text = String) {
  const { columns } = run;
  return range(a, b, (i) => Math.log10(Math.abs(columns.step[i])), (i) => text(Math.abs(columns.step[i])),
    (i) => columns.step[i] !== 0);
}
function gapRange(run, a = 0, b = run.keptBlocks - 1, text = String) {
  const { columns } = run;
  return range(a, b, (i) => Math.log10(columns.gap[i]), (i) => text(columns.gap[i]),
    (i) => columns.gapKind[i] === run.names.gaps.above);
}

// The y of `v` between `top` and `bottom` for values from lo to hi; the middle when they are one.
function scaled(v, lo, hi, top, bottom) {
  return hi > lo ? bottom - (v - lo) / (hi - lo) * (bottom - top) : (top + bottom) / 2;
}

// The rows of a chart `h` pixels high: the plot, the bands of marks, the bar, the texts.
function bands(h) {
  return { top: 30, bottom: h - 50, above: 23, below: h - 45, bar: h - 39, lowText: h - 18, numbers: h - 2 };
}

// The charts on the canvases value, step and evaluations; options.reading makes the texts of
// numbers, options.penaltyText is the penalty's.
function createCharts(run, canvases, options = {}) {
  const { keptBlocks, columns } = run;
  const reading = options.reading || String;
  const penaltyText = options.penaltyText || '1.7E38';
  const [, firstOut, lastOut, stride] = run.leftOut || [0, 0, 0, 1];
  const state = { from: 1, to: Math.max(run.total, 1), log: false };
  const x = (c, number) => chartX(c.width, state.to, number, state.from);
  let current = 0;

  // Draws y(i) for the blocks shown, but for those that mark(i) gives a special's index, which get
  // a mark on its band and its note; gives the image and what it drew.
  function renderChart(canvas, y, specials, mark, labelTop, labelBottom) {
    const c = document.createElement('canvas');
    c.width = canvas.width; c.height = canvas.height;
    const cg = c.getContext('2d');
    const at = bands(c.height);
    const [a, b] = visible(run, state.from, state.to);
    const drawn = { plotted: 0, marks: {}, marked: {}, bar: null };
    cg.fillStyle = '#fff'; cg.fillRect(0, 0, c.width, c.height);
    const scale = (c.width - 2 * CHART_PAD) / Math.max(state.to - state.from, 1);
    const xOf = (i) => CHART_PAD + (columns.number[i] - state.from) * scale;
    cg.save();
    cg.beginPath(); cg.rect(CHART_PAD, 0, c.width - 2 * CHART_PAD, c.height); cg.clip();
    cg.strokeStyle = LINE; cg.lineWidth = 1.5;
    cg.beginPath();
    // Several blocks to a pixel column are drawn as its least, greatest and last value; the
    // blocks just outside the range carry the line to the edges.
    const perPixel = b - a + 1 > 4 * c.width;
    let drawing = false, column = null;
    const flush = () => {
      if (!column) return;
      cg.lineTo(column.x, column.lo); cg.lineTo(column.x, column.hi); cg.lineTo(column.x, column.last);
      column = null;
    };
    for (let i = Math.max(a - 1, 0); i <= Math.min(b + 1, keptBlocks - 1); i++) {
      if (mark(i) >= 0) { flush(); drawing = false; continue; }
      if (i >= a && i <= b) drawn.plotted++;
      const xi = xOf(i), v = y(i);
      if (!drawing) { cg.moveTo(xi, v); drawing = true; continue; }
      if (!perPixel) { cg.lineTo(xi, v); continue; }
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
    const lastMark = specials.map(() => -1);
    for (const s of specials) { drawn.marks[s.name] = 0; drawn.marked[s.name] = []; }
    for (let i = a; i <= b; i++) {
      const k = mark(i);
      if (k < 0) continue;
      const s = specials[k];
      if (drawn.marks[s.name]++ < 100) drawn.marked[s.name].push(columns.number[i]);  // the first 100
      const xi = Math.round(xOf(i));
      if (xi === lastMark[k]) continue;
      lastMark[k] = xi;
      cg.fillStyle = s.color;
      cg.fillRect(xi - 1, s.y(at) - 3, 3, 6);
    }
    if (firstOut > 0 && firstOut <= state.to && lastOut >= state.from) {
      const x0 = x(c, Math.max(firstOut, state.from)), x1 = x(c, Math.min(lastOut, state.to));
      cg.fillStyle = THINNED;
      cg.fillRect(x0, at.bar, Math.max(x1 - x0, 2), 4);
      drawn.bar = [x0, x1];
    }
    cg.restore();
    cg.font = FONT;
    const right = (t, baseline) => cg.fillText(t, c.width - CHART_PAD - cg.measureText(t).width, baseline);
    for (const s of specials) {
      if (!drawn.marks[s.name]) continue;
      cg.fillStyle = s.color;
      right('■ ' + s.note, s.below ? at.lowText : 16);
    }
    cg.fillStyle = '#444';
    cg.fillText(labelTop, CHART_PAD + 2, 16);
    cg.fillText(labelBottom, CHART_PAD + 2, at.lowText);
    cg.fillText(say('chart.block', { number: state.from }), CHART_PAD, at.numbers);
    right(say('chart.block', { number: state.to }), at.numbers);
    return { image: c, drawn };
  }

  const above = (at) => at.above, below = (at) => at.below;
  const penalty = { name: 'penalty', y: above, color: PENALTY, note: say('chart.penalty', { penalty: penaltyText }) };
  function valueChart() {
    const canvas = canvases.value;
    const at = bands(canvas.height);
    const [a, b] = visible(run, state.from, state.to);
    if (state.log) {
      const { lo, hi, loText, hiText } = gapRange(run, a, b, reading);
      const y = (i) => scaled(Math.log10(columns.gap[i]), lo, hi, at.top, at.bottom);
      const specials = [penalty,
        { name: 'zero', y: below, color: ZERO, note: say('chart.zero'), below: true },
        { name: 'below', y: below, color: BELOW, note: say('chart.below'), below: true }];
      // The special of each of the engine's kinds of difference; -1 for one drawn to scale.
      const { gaps } = run.names;
      const which = { [gaps.above]: -1, [gaps.penalty]: 0, [gaps.equal]: 1, [gaps.below]: 2 };
      return renderChart(canvas, y, specials, (i) => which[columns.gapKind[i]],
        hiText ? say('chart.upTo', { value: hiText }) : '', loText ? say('chart.from', { value: loText }) : '');
    }
    const { lo, hi, loText, hiText } = valueRange(run, a, b, reading);
    const y = (i) => scaled(columns.baseValue[i], lo, hi, at.top, at.bottom);
    return renderChart(canvas, y, [penalty], (i) => (columns.baseFeasible[i] === 1 ? -1 : 0),
      hiText ? say('chart.highest', { value: hiText }) : '', loText ? say('chart.lowest', { value: loText }) : '');
  }
  function stepChart() {
    const canvas = canvases.step;
    const at = bands(canvas.height);
    const [a, b] = visible(run, state.from, state.to);
    const { lo, hi, loText, hiText } = stepRange(run, a, b, reading);
    const y = (i) => scaled(Math.log10(Math.abs(columns.step[i])), lo, hi, at.top, at.bottom);
    return renderChart(canvas, y, [{ name: 'zero', y: below, color: ZERO, note: say('chart.zeroStep'),
      below: true }], (i) => (columns.step[i] === 0 ? 0 : -1), hiText, loText);
  }
  function evaluationsChart() {
    const canvas = canvases.evaluations;
    const at = bands(canvas.height);
    const [a, b] = visible(run, state.from, state.to);
    const first = a <= b ? columns.evaluations[Math.max(a - 1, 0)] : 0, last = a <= b ? columns.evaluations[b] : 0;
    const y = (i) => scaled(columns.evaluations[i], a > 0 ? first : 0, last, at.top, at.bottom);
    return renderChart(canvas, y, [], () => -1, String(last), String(a > 0 ? first : 0));
  }

  // The charts' images, each made by its builder; the page calls them one by one, so that no
  // single call holds it long.
  const makers = keptBlocks > 0 ? [valueChart, stepChart, evaluationsChart] : [];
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
      const number = columns.number[current];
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

  // Shows other blocks (from, to) or scale (log): the images made again.
  function setView(view) {
    Object.assign(state, view);
    // The scale is the value chart's alone.
    (Object.keys(view).join() === 'log' ? builders.slice(0, 1) : builders).forEach((build) => build());
    draw();
  }

  // What the charts show: the range, the scale, what each drew.
  const shown = () => ({ ...state, charts: charts.map(([canvas, made]) => ({ id: canvas.id, ...made.drawn })) });

  return { draw, builders, setView, shown, view: () => ({ ...state }) };
}

hj.charts = { chartX, blockAt, visible, valueRange, stepRange, gapRange, scaled, bands, createCharts };
if (typeof module !== 'undefined') module.exports = hj.charts;
})(globalThis.hjsearch = globalThis.hjsearch || {});
