// The charts beside the plane: the base value, |step| on a log scale and the evaluation count,
// block by block, each with a red line at the current block.
(function (hj) {
'use strict';
const data = hj.run || require('./run.js');

const CHART_PAD = 6;
// The x of block `number` on a chart `width` pixels wide for a run of `total` blocks.
function chartX(width, total, number) {
  const span = Math.max(total - 1, 1);
  return CHART_PAD + (number - 1) / span * (width - 2 * CHART_PAD);
}

// The least and the greatest of the values `value(i)` over the kept blocks whose value `counts`,
// and their texts `text(i)` (empty when none counts).
function range(K, value, text, counts) {
  let lo = Infinity, hi = -Infinity, loText = '', hiText = '';
  for (let i = 0; i < K; i++) {
    if (!counts(i)) continue;
    const v = value(i);
    if (v < lo) { lo = v; loText = text(i); }
    if (v > hi) { hi = v; hiText = text(i); }
  }
  return { lo, hi, loText, hiText };
}

// The base values that are drawn to scale (an infeasible one is not), and |step| in powers of ten
// (a zero step is not), with the texts of their ends.
function valueRange(run) {
  const { K, C } = run;
  return range(K, (i) => C.bval[i], (i) => String(C.bval[i]), (i) => C.bval[i] < data.PENALTY_FROM);
}
function stepRange(run) {
  const { K, C } = run;
  return range(K, (i) => Math.log10(Math.abs(C.step[i])), (i) => String(Math.abs(C.step[i])),
    (i) => C.step[i] !== 0);
}

// The y of `v` between `top` and `bottom` for values from lo to hi; the middle when they are one.
function scaled(v, lo, hi, top, bottom) {
  return hi > lo ? bottom - (v - lo) / (hi - lo) * (bottom - top) : (top + bottom) / 2;
}

function createCharts(run, canvases) {
  const { K, C } = run;
  const x = (c, i) => chartX(c.width, run.total, C.num[i]);

  // Draws y(i) for every block i, with marks at height `specialY` for the blocks `special` picks
  // out and, when there are any, the note that says what they are; returns an image.
  function renderChart(canvas, y, special, specialY, specialColor, labelTop, labelBottom, note, noteX) {
    const c = document.createElement('canvas');
    c.width = canvas.width; c.height = canvas.height;
    const cg = c.getContext('2d');
    cg.fillStyle = '#fff'; cg.fillRect(0, 0, c.width, c.height);
    cg.strokeStyle = '#2a6'; cg.lineWidth = 1;
    cg.beginPath();
    // With several blocks to a pixel column, a column is drawn as its least, greatest and last
    // value.
    const columns = K > 4 * c.width;
    let drawing = false, column = null;
    const flush = () => {
      if (!column) return;
      cg.lineTo(column.x, column.lo); cg.lineTo(column.x, column.hi); cg.lineTo(column.x, column.last);
      column = null;
    };
    for (let i = 0; i < K; i++) {
      if (special(i)) { flush(); drawing = false; continue; }
      const xi = x(c, i), v = y(i);
      if (!drawing) { cg.moveTo(xi, v); drawing = true; continue; }
      if (!columns) { cg.lineTo(xi, v); continue; }
      const at = Math.round(xi);
      if (column && column.x === at) {
        column.lo = Math.min(column.lo, v); column.hi = Math.max(column.hi, v); column.last = v;
        continue;
      }
      flush();
      column = { x: at, lo: v, hi: v, last: v };
    }
    flush();
    cg.stroke();
    cg.fillStyle = specialColor;
    let lastMark = -1;
    for (let i = 0; i < K; i++) {
      if (!special(i)) continue;
      const xi = Math.round(x(c, i));
      if (xi === lastMark) continue;
      if (lastMark < 0) { cg.font = '11px sans-serif'; cg.fillText('■ ' + note, c.width - noteX, 22); }
      lastMark = xi;
      cg.fillRect(xi - 1, specialY - 3, 3, 6);
    }
    cg.fillStyle = '#555'; cg.font = '11px monospace';
    cg.fillText(labelTop, CHART_PAD + 2, 20);
    cg.fillText(labelBottom, CHART_PAD + 2, c.height - 14);
    // The block numbers at the ends of the axis.
    cg.fillStyle = '#888';
    cg.fillText('1', CHART_PAD, c.height - 2);
    const last = 'блок ' + run.total;
    cg.fillText(last, c.width - CHART_PAD - cg.measureText(last).width, c.height - 2);
    return c;
  }

  // The charts' images, each made by its builder; the page calls them one by one, so that no
  // single call holds it long.
  const charts = [];
  const builders = [];
  if (K > 0) {
    const innerTop = 24, innerBottom = (h) => h - 26;
    builders.push(() => {
      // The base value; an infeasible value is marked on the top line, not drawn to scale.
      const canvas = canvases.value;
      const { lo, hi, loText, hiText } = valueRange(run);
      const bottom = innerBottom(canvas.height);
      const y = (i) => scaled(C.bval[i], lo, hi, innerTop, bottom);
      const infeasible = (i) => C.bval[i] >= data.PENALTY_FROM;
      charts.push([canvas, renderChart(canvas, y, infeasible, 8, '#c00',
        hiText ? 'наибольшее ' + hiText : '', loText ? 'наименьшее ' + loText : '',
        'недопустимая точка (1.7E38)', 190)]);
    });
    builders.push(() => {
      // |Step| on a log scale; a zero step is marked on the bottom line.
      const canvas = canvases.step;
      const { lo, hi, loText, hiText } = stepRange(run);
      const bottom = innerBottom(canvas.height);
      const y = (i) => scaled(Math.log10(Math.abs(C.step[i])), lo, hi, innerTop, bottom);
      const zero = (i) => C.step[i] === 0;
      charts.push([canvas, renderChart(canvas, y, zero, canvas.height - 6, '#00c', hiText, loText,
        'шаг равен нулю', 110)]);
    });
    builders.push(() => {
      const canvas = canvases.evaluations;
      const hi = C.ev[K - 1] || 1;
      const bottom = innerBottom(canvas.height);
      const y = (i) => bottom - C.ev[i] / hi * (bottom - innerTop);
      charts.push([canvas, renderChart(canvas, y, () => false, 0, '#000', String(C.ev[K - 1]), '0',
        '', 0)]);
    });
  }

  function draw(current) {
    for (const [canvas, image] of charts) {
      if (!image) continue;
      const cg = canvas.getContext('2d');
      cg.drawImage(image, 0, 0);
      const xc = x(canvas, current);
      cg.strokeStyle = '#f00'; cg.lineWidth = 1;
      cg.beginPath(); cg.moveTo(xc, 0); cg.lineTo(xc, canvas.height); cg.stroke();
    }
  }

  return { draw, builders };
}

hj.charts = { chartX, valueRange, stepRange, scaled, createCharts };
if (typeof module !== 'undefined') module.exports = hj.charts;
})(globalThis.hjsearch = globalThis.hjsearch || {});
