#include "searchview/page_template.h"

namespace hj::page_template {

// The style and the markup. The content security policy lets the page load nothing at all: its
// style and script are inline, and it has no images, fonts or frames.
const std::string_view kHead = R"PAGE(<!DOCTYPE html>
<html lang="ru">
<head>
<meta charset="utf-8">
<meta http-equiv="Content-Security-Policy" content="default-src 'none'; style-src 'unsafe-inline'; script-src 'unsafe-inline'">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Модифицированный метод Хука-Дживса: ход поиска</title>
<style>
body { font: 14px/1.4 system-ui, sans-serif; margin: 12px; color: #222; background: #f6f6f3; }
h1 { font-size: 18px; margin: 0 0 4px; }
p { margin: 2px 0; }
#main { display: flex; gap: 16px; align-items: flex-start; flex-wrap: wrap; margin-top: 8px; }
#plane { display: block; border: 1px solid #888; background: #fff; cursor: grab; touch-action: none; }
#plane.dragging { cursor: grabbing; }
.bar { margin: 6px 0; display: flex; gap: 6px; align-items: center; flex-wrap: wrap; }
#slider { width: 800px; margin: 0; }
button { font: inherit; padding: 2px 8px; }
#trace { font: 15px/1.3 monospace; background: #111; color: #d8d8d8; padding: 6px 10px; margin: 4px 0 8px;
  min-height: 3.9em; white-space: pre; overflow-x: auto; }
#left { width: 802px; }
#side { width: 430px; }
#blockTitle { font-weight: bold; }
#values { border-collapse: collapse; margin-bottom: 8px; }
#values td { padding: 1px 8px 1px 0; vertical-align: top; }
#values td + td { font-family: monospace; }
.chart { display: block; border: 1px solid #bbb; background: #fff; margin: 2px 0 8px; }
.legend { font-size: 13px; color: #333; }
.legend span { white-space: nowrap; margin-right: 12px; }
.swatch { display: inline-block; width: 14px; height: 4px; vertical-align: middle; margin-right: 4px; }
#notes { color: #444; }
kbd { font: 12px monospace; border: 1px solid #aaa; border-radius: 3px; padding: 0 3px; background: #fff; }
</style>
</head>
<body>
<h1>Модифицированный метод Хука-Дживса (при наличии ограничений): ход поиска</h1>
<div id="notes"><p id="ending"></p><p id="thinning"></p></div>
<div id="main">
<div id="left">
<canvas id="plane" width="800" height="600" aria-label="Плоскость x1, x2"></canvas>
<input type="range" id="slider" min="0" max="0" value="0" aria-label="Блок">
<div class="bar">
<button id="first" title="Home">« В начало</button>
<button id="prev" title="Стрелка влево">◀ Назад</button>
<button id="next" title="Стрелка вправо">Вперёд ▶</button>
<button id="last" title="End">В конец »</button>
<button id="play">▶ Пуск</button>
<label>скорость <select id="speed">
<option value="1">1</option><option value="2">2</option><option value="5" selected>5</option>
<option value="10">10</option><option value="30">30</option><option value="100">100</option>
<option value="300">300</option><option value="1000">1000</option></select> блоков в секунду</label>
</div>
<div class="bar">
<button id="zoomIn" title="+">+ Крупнее</button>
<button id="zoomOut" title="−">− Мельче</button>
<button id="whole">Весь путь</button>
<label><input type="checkbox" id="follow"> следовать за шагом</label>
<span id="scale"></span>
</div>
<p class="legend">
<span><i class="swatch" style="background:#f1dada"></i>недопустимая область</span>
<span><i class="swatch" style="background:#b22"></i>границы</span>
<span><i class="swatch" style="background:#9cb6d3"></i>линии уровня</span>
<span><i class="swatch" style="background:#666"></i>пробные шаги</span>
<span><i class="swatch" style="background:#e07b00"></i>поиск по образцу</span>
<span><i class="swatch" style="background:#7a3fc0"></i>возврат к базисной точке</span>
<span><i class="swatch" style="background:#090"></i>начальная точка</span>
<span><i class="swatch" style="background:#0050ff"></i>найденная точка</span>
<span><i class="swatch" style="background:#f00"></i>текущий блок</span>
</p>
<p class="legend"><kbd>←</kbd> <kbd>→</kbd> шаг, <kbd>Home</kbd> <kbd>End</kbd> начало и конец,
<kbd>+</kbd> <kbd>−</kbd> и колесо мыши масштаб, перетаскивание и <kbd>Shift</kbd>+стрелки сдвиг,
пробел пуск и пауза.</p>
</div>
<div id="side">
<div id="blockTitle"></div>
<div id="trace"></div>
<table id="values"></table>
<div>Значение функции в базисной точке</div>
<canvas class="chart" id="chartValue" width="400" height="110"></canvas>
<div>|Длина шага|, логарифмическая шкала</div>
<canvas class="chart" id="chartStep" width="400" height="110"></canvas>
<div>Количество вычислений функции</div>
<canvas class="chart" id="chartEval" width="400" height="110"></canvas>
</div>
</div>
<script type="application/json" id="hj-data">)PAGE";

// The script. It formats no number of the run: every text it shows comes from the data's tables.
const std::string_view kTail = R"PAGE(</script>
<script>
(() => {
'use strict';
const D = JSON.parse(document.getElementById('hj-data').textContent);
const K = D.kept, N = D.n;
const $ = (id) => document.getElementById(id);

// The columns: see the writer for the coding.
const DIGIT = new Int8Array(128).fill(-1);
'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_'.split('')
  .forEach((c, i) => { DIGIT[c.charCodeAt(0)] = i; });
function column(text, delta) {
  const out = new Float64Array(K);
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
const C = {
  num: column(D.num, true), ev: column(D.ev, true), kind: column(D.kind, false),
  out: column(D.out, false), coord: column(D.coord, false), mode: column(D.mode, false),
  step: column(D.step, true), val: column(D.val, true), bval: column(D.bval, true),
  x: D.x.map((t) => column(t, true)), b: D.b.map((t) => column(t, true)),
  ln: D.ln.map((t) => column(t, true)),
};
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
const NT = numberTexts(D.numbers);
const NV = Float64Array.from(NT, Number);
const LT = D.lines;
const START = 0, PROBE = 1, PATTERN = 2, RETURN = 3, REDUCE = 4;
const PENALTY_FROM = 1e38;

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

// ---- the plane ---------------------------------------------------------------------------
const W = 800, H = 600;
const plane = $('plane');
const dpr = window.devicePixelRatio || 1;
plane.width = W * dpr; plane.height = H * dpr;
plane.style.width = W + 'px'; plane.style.height = H + 'px';
const g = plane.getContext('2d');
const WHOLE = { cx: D.view[0], cy: D.view[1], w: D.view[2] };
let view = { ...WHOLE };
const sx = (x) => W / 2 + (x - view.cx) * W / view.w;
const sy = (y) => H / 2 - (y - view.cy) * W / view.w;
const LIMIT = 1e6;  // screen coordinates are kept in a range the canvas draws exactly
const clampPx = (v) => Math.max(-LIMIT, Math.min(LIMIT, v));

// The contour lines of a view, as the picture has them: the value relative to the centre's on a
// grid of cells, the levels at a round spacing, the found value's level, linear crossings.
const CELLS_X = 200, CELLS_Y = 150, MAX_LEVELS = 40;
const CASES = [[], [3, 0], [0, 1], [3, 1], [1, 2], [3, 0, 1, 2], [0, 2], [3, 2], [3, 2], [0, 2],
  [0, 1, 2, 3], [1, 2], [3, 1], [0, 1], [3, 0], []];
function roundSpacing(raw) {
  let power = Math.pow(10, Math.floor(Math.log10(raw)));
  if (power * 10 <= raw) power *= 10;
  if (power > raw) power /= 10;
  const m = raw / power;
  return (m <= 1 ? 1 : m <= 2 ? 2 : m <= 5 ? 5 : 10) * power;
}
function contourLines(v, extraLevel) {
  const c1 = v.cx, c2 = v.cy;
  const a1 = 6 * c1 + 4 * c2, a2 = 4 * c1 + 10 * c2;
  const centre = 3 * c1 * c1 + 4 * c1 * c2 + 5 * c2 * c2;
  const unit = v.w / W;
  const grid = new Float64Array((CELLS_X + 1) * (CELLS_Y + 1));
  let lo = Infinity, hi = -Infinity;
  for (let j = 0; j <= CELLS_Y; j++) {
    for (let i = 0; i <= CELLS_X; i++) {
      const d1 = (i * W / CELLS_X - W / 2) * unit;
      const d2 = (H / 2 - j * H / CELLS_Y) * unit;
      const value = a1 * d1 + a2 * d2 + 3 * d1 * d1 + 4 * d1 * d2 + 5 * d2 * d2;
      grid[j * (CELLS_X + 1) + i] = value;
      lo = Math.min(lo, value); hi = Math.max(hi, value);
    }
  }
  const levels = [];
  if (hi > lo && isFinite(hi - lo)) {
    const spacing = roundSpacing((hi - lo) / 12);
    const first = Math.max(1, Math.ceil((centre + lo) / spacing));
    const last = Math.floor((centre + hi) / spacing);
    for (let k = first; k <= last && levels.length < MAX_LEVELS; k++) levels.push(k * spacing - centre);
    const extra = extraLevel - centre;
    if (extraLevel >= 0 && extra > lo && extra < hi) levels.push(extra);
  }
  const cw = W / CELLS_X, ch = H / CELLS_Y;
  const lines = [];
  for (const level of levels) {
    const segments = [];
    for (let j = 0; j < CELLS_Y; j++) {
      for (let i = 0; i < CELLS_X; i++) {
        const r = j * (CELLS_X + 1) + i;
        const vs = [grid[r] - level, grid[r + 1] - level, grid[r + CELLS_X + 2] - level,
          grid[r + CELLS_X + 1] - level];
        const index = (vs[0] > 0) | (vs[1] > 0) << 1 | (vs[2] > 0) << 2 | (vs[3] > 0) << 3;
        const edges = CASES[index];
        if (!edges.length) continue;
        const cx = [i * cw, (i + 1) * cw, (i + 1) * cw, i * cw];
        const cy = [j * ch, j * ch, (j + 1) * ch, (j + 1) * ch];
        const cross = (e) => {
          const a = e, b = (e + 1) % 4, t = vs[a] / (vs[a] - vs[b]);
          return [cx[a] + t * (cx[b] - cx[a]), cy[a] + t * (cy[b] - cy[a])];
        };
        for (let e = 0; e < edges.length; e += 2) segments.push([cross(edges[e]), cross(edges[e + 1])]);
      }
    }
    lines.push(segments);
  }
  return lines;
}

// The feasible part of the view as a polygon, and the boundary lines across it, in pixels.
function feasibleRegion(v) {
  const hw = v.w / 2, hh = v.w * H / W / 2;
  const rect = [[-hw, hh], [hw, hh], [hw, -hh], [-hw, -hh]];
  const constraints = [[1, 0, -v.cx], [0, 1, -v.cy], [1, 1, (4 - v.cx) - v.cy]];
  const pixel = (d) => [W / 2 + d[0] * W / v.w, H / 2 - d[1] * W / v.w];
  let polygon = rect;
  const boundaries = [];
  for (const [a, b, k] of constraints) {
    const clip = (input, crossings) => {
      const out = [];
      for (let i = 0; i < input.length; i++) {
        const p = input[i], q = input[(i + 1) % input.length];
        const sp = a * p[0] + b * p[1] - k, sq = a * q[0] + b * q[1] - k;
        if (sp >= 0) out.push(p);
        if ((sp >= 0) !== (sq >= 0)) {
          const t = sp / (sp - sq);
          const c = [p[0] + t * (q[0] - p[0]), p[1] + t * (q[1] - p[1])];
          out.push(c);
          if (crossings) crossings.push(c);
        }
      }
      return out;
    };
    const crossings = [];
    clip(rect, crossings);
    if (crossings.length === 2) boundaries.push([pixel(crossings[0]), pixel(crossings[1])]);
    polygon = clip(polygon, null);
  }
  return { feasible: polygon.map(pixel), boundaries };
}

function segmentVisible(x0, y0, x1, y1) {
  return !((x0 < 0 && x1 < 0) || (x0 > W && x1 > W) || (y0 < 0 && y1 < 0) || (y0 > H && y1 > H));
}

// Everything but the current block, for one view.
function drawStatic(g) {
  g.setTransform(dpr, 0, 0, dpr, 0, 0);
  g.fillStyle = '#f1dada';
  g.fillRect(0, 0, W, H);
  const region = feasibleRegion(view);
  if (region.feasible.length > 2) {
    g.fillStyle = '#ffffff';
    g.beginPath();
    region.feasible.forEach((p, i) => (i ? g.lineTo(p[0], p[1]) : g.moveTo(p[0], p[1])));
    g.closePath(); g.fill();
  }
  g.lineWidth = 1; g.strokeStyle = '#9cb6d3';
  g.beginPath();
  for (const segments of contourLines(view, D.found)) {
    for (const [p, q] of segments) { g.moveTo(p[0], p[1]); g.lineTo(q[0], q[1]); }
  }
  g.stroke();
  g.lineWidth = 1.5; g.strokeStyle = '#b22';
  g.beginPath();
  for (const [p, q] of region.boundaries) { g.moveTo(p[0], p[1]); g.lineTo(q[0], q[1]); }
  g.stroke();
  if (K === 0) return;

  // The path: probes from the point before, pattern moves from their base point, returns to base.
  const probes = new Path2D(), patterns = new Path2D(), returns = new Path2D();
  let lastX = clampPx(sx(px(0))), lastY = clampPx(sy(py(0)));
  g.fillStyle = '#333';
  for (let i = 0; i < K; i++) {
    if (!hasPoint(i)) continue;
    const x = clampPx(sx(px(i))), y = clampPx(sy(py(i)));
    const kind = C.kind[i];
    if (kind === PATTERN) {
      const x0 = clampPx(sx(bx(i))), y0 = clampPx(sy(by(i)));
      if (segmentVisible(x0, y0, x, y)) {
        patterns.moveTo(x0, y0); patterns.lineTo(x, y);
        const len = Math.hypot(x - x0, y - y0);
        if (len >= 8) {
          const ux = (x - x0) / len, uy = (y - y0) / len;
          patterns.moveTo(x - 8 * ux + 4 * uy, y - 8 * uy - 4 * ux); patterns.lineTo(x, y);
          patterns.lineTo(x - 8 * ux - 4 * uy, y - 8 * uy + 4 * ux);
        }
      }
    } else if (kind === RETURN) {
      if (segmentVisible(lastX, lastY, x, y)) { returns.moveTo(lastX, lastY); returns.lineTo(x, y); }
    } else if (kind === PROBE && segmentVisible(lastX, lastY, x, y)) {
      probes.moveTo(lastX, lastY); probes.lineTo(x, y);
    }
    if (x >= -2 && x <= W + 2 && y >= -2 && y <= H + 2) g.fillRect(x - 1.5, y - 1.5, 3, 3);
    lastX = x; lastY = y;
  }
  g.lineWidth = 1; g.strokeStyle = '#666'; g.stroke(probes);
  g.lineWidth = 2; g.strokeStyle = '#e07b00'; g.stroke(patterns);
  g.lineWidth = 1.5; g.strokeStyle = '#7a3fc0'; g.setLineDash([5, 4]); g.stroke(returns);
  g.setLineDash([]);

  const sX = sx(px(0)), sY = sy(py(0));
  g.fillStyle = '#090'; g.fillRect(sX - 5, sY - 5, 10, 10);
  const fX = sx(bx(K - 1)), fY = sy(by(K - 1));
  g.strokeStyle = '#0050ff'; g.lineWidth = 2.5;
  g.beginPath(); g.moveTo(fX, fY - 8); g.lineTo(fX + 8, fY); g.lineTo(fX, fY + 8);
  g.lineTo(fX - 8, fY); g.closePath(); g.stroke();
}

// The plane: the view's drawing, made again only when the view changes, then the current block.
const layer = document.createElement('canvas');
layer.width = plane.width; layer.height = plane.height;
let layerView = null;
function drawPlane() {
  if (!layerView || layerView.cx !== view.cx || layerView.cy !== view.cy || layerView.w !== view.w) {
    drawStatic(layer.getContext('2d'));
    layerView = { ...view };
  }
  g.setTransform(1, 0, 0, 1, 0, 0);
  g.drawImage(layer, 0, 0);
  g.setTransform(dpr, 0, 0, dpr, 0, 0);
  $('scale').textContent = 'ширина вида по x1: ' + view.w.toExponential(2);
  if (K === 0) return;
  // The current block: a red ring and, around it, the square the step spans.
  const cX = sx(markX(current)), cY = sy(markY(current));
  const half = Math.abs(NV[C.step[current]]) * W / view.w;
  if (half >= 3 && half < LIMIT) {
    g.strokeStyle = 'rgba(255,0,0,0.55)'; g.lineWidth = 1; g.setLineDash([3, 3]);
    g.strokeRect(cX - half, cY - half, 2 * half, 2 * half); g.setLineDash([]);
  }
  g.fillStyle = '#ff0000';
  g.beginPath(); g.arc(cX, cY, 3.5, 0, 2 * Math.PI); g.fill();
  g.strokeStyle = '#ff0000'; g.lineWidth = 2;
  g.beginPath(); g.arc(cX, cY, 8, 0, 2 * Math.PI); g.stroke();
}

// ---- the charts --------------------------------------------------------------------------
const CHART_PAD = 6;
function chartX(canvas, number) {
  const span = Math.max(D.total - 1, 1);
  return CHART_PAD + (number - 1) / span * (canvas.width - 2 * CHART_PAD);
}
// Draws y(i) for every block i, with marks at height `specialY` for the blocks `special` picks
// out and, when there are any, the note that says what they are; returns an image.
function renderChart(canvas, y, special, specialY, specialColor, labelTop, labelBottom, note, noteX) {
  const c = document.createElement('canvas');
  c.width = canvas.width; c.height = canvas.height;
  const cg = c.getContext('2d');
  cg.fillStyle = '#fff'; cg.fillRect(0, 0, c.width, c.height);
  cg.strokeStyle = '#2a6'; cg.lineWidth = 1;
  cg.beginPath();
  let drawing = false;
  for (let i = 0; i < K; i++) {
    if (special(i)) { drawing = false; continue; }
    const x = chartX(c, C.num[i]), v = y(i);
    if (drawing) cg.lineTo(x, v); else cg.moveTo(x, v);
    drawing = true;
  }
  cg.stroke();
  cg.fillStyle = specialColor;
  let lastMark = -1;
  for (let i = 0; i < K; i++) {
    if (!special(i)) continue;
    const x = Math.round(chartX(c, C.num[i]));
    if (x === lastMark) continue;
    if (lastMark < 0) { cg.font = '11px sans-serif'; cg.fillText('■ ' + note, c.width - noteX, 22); }
    lastMark = x;
    cg.fillRect(x - 1, specialY - 3, 3, 6);
  }
  cg.fillStyle = '#555'; cg.font = '11px monospace';
  cg.fillText(labelTop, CHART_PAD + 2, 20);
  cg.fillText(labelBottom, CHART_PAD + 2, c.height - 14);
  // The block numbers at the ends of the axis.
  cg.fillStyle = '#888';
  cg.fillText('1', CHART_PAD, c.height - 2);
  const last = 'блок ' + D.total;
  cg.fillText(last, c.width - CHART_PAD - cg.measureText(last).width, c.height - 2);
  return c;
}
const charts = [];
function buildCharts() {
  if (K === 0) return;
  const innerTop = 24, innerBottom = (h) => h - 26;
  {
    // The base value; an infeasible value is marked on the top line, not drawn to scale.
    const canvas = $('chartValue');
    let lo = Infinity, hi = -Infinity, loText = '', hiText = '';
    for (let i = 0; i < K; i++) {
      const v = NV[C.bval[i]];
      if (v >= PENALTY_FROM) continue;
      if (v < lo) { lo = v; loText = NT[C.bval[i]]; }
      if (v > hi) { hi = v; hiText = NT[C.bval[i]]; }
    }
    const bottom = innerBottom(canvas.height);
    const y = (i) => {
      const v = NV[C.bval[i]];
      return hi > lo ? bottom - (v - lo) / (hi - lo) * (bottom - innerTop) : (innerTop + bottom) / 2;
    };
    const infeasible = (i) => NV[C.bval[i]] >= PENALTY_FROM;
    charts.push([canvas, renderChart(canvas, y, infeasible, 8, '#c00',
      hiText ? 'наибольшее ' + hiText : '', loText ? 'наименьшее ' + loText : '',
      'недопустимая точка (1.7E38)', 190)]);
  }
  {
    // |Step| on a log scale; a zero step is marked on the bottom line.
    const canvas = $('chartStep');
    let lo = Infinity, hi = -Infinity, loText = '', hiText = '';
    for (let i = 0; i < K; i++) {
      const s = Math.abs(NV[C.step[i]]);
      if (s === 0) continue;
      const l = Math.log10(s);
      if (l < lo) { lo = l; loText = NT[C.step[i]].replace(/^-/, ''); }
      if (l > hi) { hi = l; hiText = NT[C.step[i]].replace(/^-/, ''); }
    }
    const bottom = innerBottom(canvas.height);
    const y = (i) => {
      const l = Math.log10(Math.abs(NV[C.step[i]]));
      return hi > lo ? bottom - (l - lo) / (hi - lo) * (bottom - innerTop) : (innerTop + bottom) / 2;
    };
    const zero = (i) => NV[C.step[i]] === 0;
    charts.push([canvas, renderChart(canvas, y, zero, canvas.height - 6, '#00c', hiText, loText,
      'шаг равен нулю', 110)]);
  }
  {
    const canvas = $('chartEval');
    const hi = C.ev[K - 1] || 1;
    const bottom = innerBottom(canvas.height);
    const y = (i) => bottom - C.ev[i] / hi * (bottom - innerTop);
    charts.push([canvas, renderChart(canvas, y, () => false, 0, '#000', String(C.ev[K - 1]), '0',
      '', 0)]);
  }
}
function drawCharts() {
  for (const [canvas, image] of charts) {
    const cg = canvas.getContext('2d');
    cg.drawImage(image, 0, 0);
    const x = chartX(canvas, C.num[current]);
    cg.strokeStyle = '#f00'; cg.lineWidth = 1;
    cg.beginPath(); cg.moveTo(x, 0); cg.lineTo(x, canvas.height); cg.stroke();
  }
}

// ---- the block view ----------------------------------------------------------------------
function kindText(i) {
  switch (C.kind[i]) {
    case START: return 'начальная точка';
    case PROBE: return 'пробный шаг по x' + C.coord[i] + ': ' +
      ['', 'на +шаг', 'на −шаг', 'без изменения'][C.out[i]];
    case PATTERN: return 'поиск по образцу';
    case RETURN: return 'замена базисной точки (возврат)';
    default: return 'уменьшение длины шага';
  }
}
function showBlock(requested) {
  const i = current;
  let title = 'Блок ' + C.num[i] + ' из ' + D.total;
  if (requested !== undefined && requested !== C.num[i]) {
    title += ' (блок ' + requested + ' не сохранён, показан ближайший)';
  }
  $('blockTitle').textContent = title;
  $('trace').textContent = traceLines(i).join('\n');
  const rows = [['Блок', kindText(i)],
    ['Режим', C.mode[i] ? 'поиск по образцу' : 'базисный'],
    ['Длина шага', NT[C.step[i]]],
    ['Вычислений функции', String(C.ev[i])]];
  if (hasPoint(i)) {
    rows.push(['Значение функции', NT[C.val[i]]]);
    for (let k = 0; k < N; k++) rows.push(['x' + (k + 1), NT[C.x[k][i]]]);
  }
  rows.push(['Значение в базисной точке', NT[C.bval[i]]]);
  for (let k = 0; k < N; k++) rows.push(['базисная x' + (k + 1), NT[C.b[k][i]]]);
  const table = $('values');
  table.replaceChildren(...rows.map(([name, text]) => {
    const tr = document.createElement('tr');
    for (const t of [name, text]) {
      const td = document.createElement('td'); td.textContent = t; tr.appendChild(td);
    }
    return tr;
  }));
}

// ---- stepping ----------------------------------------------------------------------------
let current = 0;
const slider = $('slider');
slider.max = String(Math.max(K - 1, 0));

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

function follow() {
  const x = markX(current), y = markY(current);
  const step = Math.abs(NV[C.step[current]]);
  const wanted = step > 0 ? step * 40 : view.w;
  const inside = Math.abs(sx(x) - W / 2) < W * 0.3 && Math.abs(sy(y) - H / 2) < H * 0.3;
  if (!inside || view.w > wanted * 3 || view.w < wanted / 3) view = { cx: x, cy: y, w: wanted };
}

function go(index, requested) {
  if (K === 0) return;
  current = Math.max(0, Math.min(K - 1, index));
  slider.value = String(current);
  if ($('follow').checked) follow();
  drawPlane();
  drawCharts();
  showBlock(requested);
  const hash = '#block=' + C.num[current];
  if (location.hash !== hash) history.replaceState(null, '', hash);
}

function fromAddress() {
  const m = /block=(-?\d+)/.exec(location.hash);
  if (!m || K === 0) { go(0); return; }
  const requested = Number(m[1]);
  go(nearestIndex(requested), requested);
}

let timer = null;
function stop() {
  if (timer !== null) clearInterval(timer);
  timer = null;
  $('play').textContent = '▶ Пуск';
}
function play() {
  if (timer !== null) { stop(); return; }
  if (current >= K - 1) go(0);
  $('play').textContent = '⏸ Пауза';
  timer = setInterval(() => {
    if (current >= K - 1) { stop(); return; }
    go(current + 1);
  }, 1000 / Number($('speed').value));
}
$('speed').addEventListener('change', () => { if (timer !== null) { stop(); play(); } });

function zoom(factor, ax = W / 2, ay = H / 2) {
  const w = Math.min(1e30, Math.max(view.w / factor,
    1e-13 * Math.max(1, Math.abs(view.cx), Math.abs(view.cy))));
  const x = view.cx + (ax - W / 2) * view.w / W, y = view.cy - (ay - H / 2) * view.w / W;
  view = { cx: x - (ax - W / 2) * w / W, cy: y + (ay - H / 2) * w / W, w };
  drawPlane();
}
function pan(dx, dy) {
  view = { cx: view.cx - dx * view.w / W, cy: view.cy + dy * view.w / W, w: view.w };
  drawPlane();
}

$('first').onclick = () => go(0);
$('prev').onclick = () => go(current - 1);
$('next').onclick = () => go(current + 1);
$('last').onclick = () => go(K - 1);
$('play').onclick = play;
$('zoomIn').onclick = () => zoom(1.5);
$('zoomOut').onclick = () => zoom(1 / 1.5);
$('whole').onclick = () => { $('follow').checked = false; view = { ...WHOLE }; drawPlane(); };
$('follow').onchange = () => go(current);
slider.addEventListener('input', () => go(Number(slider.value)));
window.addEventListener('hashchange', fromAddress);

document.addEventListener('keydown', (e) => {
  if (e.target instanceof HTMLSelectElement || e.ctrlKey || e.altKey || e.metaKey) return;
  const panStep = 80;
  let handled = true;
  if (e.shiftKey && e.key === 'ArrowLeft') pan(panStep, 0);
  else if (e.shiftKey && e.key === 'ArrowRight') pan(-panStep, 0);
  else if (e.shiftKey && e.key === 'ArrowUp') pan(0, panStep);
  else if (e.shiftKey && e.key === 'ArrowDown') pan(0, -panStep);
  else if (e.key === 'ArrowLeft') go(current - 1);
  else if (e.key === 'ArrowRight') go(current + 1);
  else if (e.key === 'Home') go(0);
  else if (e.key === 'End') go(K - 1);
  else if (e.key === '+' || e.key === '=') zoom(1.5);
  else if (e.key === '-' || e.key === '_') zoom(1 / 1.5);
  else if (e.key === ' ' && !(e.target instanceof HTMLButtonElement || e.target instanceof HTMLInputElement)) play();
  else handled = false;
  if (handled) e.preventDefault();
});

plane.addEventListener('wheel', (e) => {
  e.preventDefault();
  const r = plane.getBoundingClientRect();
  zoom(e.deltaY < 0 ? 1.25 : 1 / 1.25, e.clientX - r.left - plane.clientLeft,
    e.clientY - r.top - plane.clientTop);
}, { passive: false });
let drag = null;
plane.addEventListener('pointerdown', (e) => {
  drag = { x: e.clientX, y: e.clientY };
  plane.setPointerCapture(e.pointerId);
  plane.classList.add('dragging');
});
plane.addEventListener('pointermove', (e) => {
  if (!drag) return;
  pan(e.clientX - drag.x, e.clientY - drag.y);
  drag = { x: e.clientX, y: e.clientY };
});
const endDrag = () => { drag = null; plane.classList.remove('dragging'); };
plane.addEventListener('pointerup', endDrag);
plane.addEventListener('pointercancel', endDrag);

$('ending').textContent = D.ending;
$('thinning').textContent = D.thinning;
if (K === 0) {
  for (const id of ['first', 'prev', 'next', 'last', 'play', 'slider']) $(id).disabled = true;
  $('blockTitle').textContent = 'Поиск не записал ни одного блока.';
  drawPlane();
} else {
  buildCharts();
  fromAddress();
}

// For tools that inspect the page: the current block and the view.
window.hjPage = {
  index: () => current,
  number: () => C.num[current],
  view: () => ({ cx: view.cx, cy: view.cy, w: view.w, width: W, height: H }),
  point: () => [markX(current), markY(current)],
};
})();
</script>
</body>
</html>
)PAGE";

}  // namespace hj::page_template
