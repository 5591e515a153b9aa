// A run made by the engine (the program's own search, compiled to WebAssembly) from the typed
// texts of a run, and what the other parts ask of it: its kept blocks' numbers as the engine's
// exact doubles, their trace lines, and the geometry of a view. It computes no number of the run.
(function (hj) {
'use strict';

const START = 0, PROBE = 1, PATTERN = 2, RETURN = 3, REDUCE = 4;
const PENALTY_FROM = 1e38;
const STOPPED = -1;
const DETAIL = 12, TRIALS = 5;

// The engine's text at `pointer`.
const text = (m, pointer) => m.UTF8ToString(pointer);
// `count` doubles the engine wrote at `pointer`.
const doubles = (m, pointer, count) => Float64Array.from(m.HEAPF64.subarray(pointer / 8, pointer / 8 + count));

// The lines the engine reads: each typed text on a line of its own.
function typedLines(inputs) {
  return inputs.map((t) => t + '\n').join('');
}

// Runs the search of `inputs` (typed texts) in the engine module `m`, stopped after `lastBlock`
// blocks when that is not negative. With `withLines` the kept blocks' trace lines come along, as
// UTF-8 bytes with the offset where each block's begin, so that the run can be shown apart from
// the engine that made it (a worker's).
function runSearch(m, inputs, lastBlock = -1, withLines = false) {
  const lines = typedLines(inputs);
  const size = m.lengthBytesUTF8(lines);
  const at = m._malloc(size + 1);
  m.stringToUTF8(lines, at, size + 1);
  const code = m._hj_run_until(at, size, 0, lastBlock);
  m._free(at);
  // The count is the run's once every input was read (a refused count may be any number).
  const N = doubles(m, m._hj_inputs(), 1)[0], K = m._hj_kept_blocks();
  const C = {
    num: new Float64Array(K), kind: new Uint8Array(K), coord: new Uint8Array(K),
    out: new Uint8Array(K), mode: new Uint8Array(K), ev: new Float64Array(K),
    step: new Float64Array(K), val: new Float64Array(K), bval: new Float64Array(K),
    x: Array.from({ length: N }, () => new Float64Array(K)),
    b: Array.from({ length: N }, () => new Float64Array(K)),
    // What each block did (DETAIL doubles a block, the engine's) and its trials (count, then
    // coordinate and value of each, TRIALS doubles a block).
    det: new Float64Array(K * DETAIL), tri: new Float64Array(K * TRIALS),
  };
  for (let i = 0; i < K; i++) {
    const p = m._hj_block(i) / 8, h = m.HEAPF64;
    C.num[i] = h[p]; C.kind[i] = h[p + 1]; C.coord[i] = h[p + 2]; C.out[i] = h[p + 3];
    C.mode[i] = h[p + 4]; C.ev[i] = h[p + 6]; C.step[i] = h[p + 7]; C.val[i] = h[p + 8];
    C.bval[i] = h[p + 9];
    for (let k = 0; k < N; k++) { C.x[k][i] = h[p + 10 + k]; C.b[k][i] = h[p + 10 + N + k]; }
    const d = m._hj_block_detail(i) / 8;
    C.det.set(m.HEAPF64.subarray(d, d + DETAIL), i * DETAIL);
    const t = m._hj_trials(i) / 8, count = m.HEAPF64[t];
    C.tri.set(m.HEAPF64.subarray(t, t + 1 + 2 * count), i * TRIALS);
  }
  const inputsRead = N > 0 ? doubles(m, m._hj_inputs(), 2 + N) : new Float64Array(0);
  // For the charts of a long run: the base values less the end's, with what each is (two
  // doubles a block), the blocks by kind and where blocks were left out.
  const gaps = doubles(m, m._hj_value_gaps(), 2 * K);
  const kinds = Array.from(doubles(m, m._hj_kind_counts(), 5));
  const leftOut = Array.from(doubles(m, m._hj_left_out(), 4));
  const bounds = Array.from(doubles(m, m._hj_path_bounds(), 6));
  let blockLines = null, offsets = null;
  if (withLines) {
    const pieces = [];
    offsets = new Int32Array(K + 1);
    for (let i = 0; i < K; i++) {
      const p = m._hj_block_lines(i), end = m.HEAPU8.indexOf(0, p);
      pieces.push(m.HEAPU8.slice(p, end));
      offsets[i + 1] = offsets[i] + end - p;
    }
    blockLines = new Uint8Array(offsets[K]);
    pieces.forEach((piece, i) => blockLines.set(piece, offsets[i]));
  }
  return {
    lines: blockLines, offsets,
    code, N, K, C,
    total: m._hj_total_blocks(), stride: m._hj_middle_stride(),
    message: text(m, m._hj_error_message()), explanation: text(m, m._hj_explanation()),
    report: text(m, m._hj_report()), head: text(m, m._hj_transcript_head()), inputsRead,
    feasible: m._hj_result_feasible(), distance: Array.from(doubles(m, m._hj_result_distance(), 3)),
    gaps, kinds, leftOut, bounds,
  };
}

// What the page asks of a run made by runSearch: in `m` (the page's own engine) while it is that
// engine's current run, or anywhere when its lines came along; the geometry comes from `m`.
function readRun(m, made) {
  const { K, N, C } = made;
  const hasPoint = (i) => C.kind[i] !== REDUCE;
  const px = (i) => C.x[0][i];
  const py = (i) => (N >= 2 ? C.x[1][i] : 0);
  const bx = (i) => C.b[0][i];
  const by = (i) => (N >= 2 ? C.b[1][i] : 0);
  // The point a block is drawn at: its point, or for a step reduction the base point.
  const markX = (i) => (hasPoint(i) ? px(i) : bx(i));
  const markY = (i) => (hasPoint(i) ? py(i) : by(i));
  const decoder = made.lines ? new TextDecoder() : null;
  const blockText = (i) => (made.lines
    ? decoder.decode(made.lines.subarray(made.offsets[i], made.offsets[i + 1]))
    : text(m, m._hj_block_lines(i)));
  const traceLines = (i) => blockText(i).replace(/\n$/, '').split('\n');
  // The last block's base value: the minimum found, or the best so far.
  const found = K ? C.bval[K - 1] : -1;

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

  // The run's transcript as a pipe gets it, but for the place of a run-time error, which is the
  // program's own; null for a thinned run, whose kept blocks are not the whole trace.
  function transcript() {
    if (made.stride > 1) return null;
    let t = made.head;
    for (let i = 0; i < K; i++) t += blockText(i);
    if (made.code === 0) t += made.report;
    else if (made.code > 0) t += 'Runtime error ' + made.code + '.\r\n';
    return t;
  }

  return {
    ...made, hasPoint, px, py, bx, by, markX, markY, traceLines, nearestIndex, found, transcript,
    geometry: (view, W, H) => viewGeometry(m, view, W, H, found),
    // The graph of f along x1 in a view (the engine's doubles, as hj_line_view gives them), the
    // pixel row of its point at x1, and a tick's label.
    lineShapes: (view, W, H) => {
      const count = m._hj_line_view(view.cx, view.w, W, H);
      return doubles(m, m._hj_view_data(), count);
    },
    lineY: (view, W, H, x1) => m._hj_line_y(view.cx, view.w, W, H, x1),
    tickText: (value, spacing) => text(m, m._hj_tick_text(value, spacing)),
    wholeView: (W, H) => wholeView(m, made.bounds, W, H),
  };
}

// The view of W × H pixels that shows the whole path of a run, its bounds `bounds` (the engine's).
function wholeView(m, bounds, W, H) {
  const v = doubles(m, m._hj_fitted_view(...bounds, W, H), 3);
  return { cx: v[0], cy: v[1], w: v[2] };
}

// The geometry of a view of W × H pixels from the engine: contour segments, the feasible polygon
// and the boundary segments in pixels from the top left corner, the ticks in x1 and x2, and where
// the contours' labels go, each with its level.
function viewGeometry(m, view, W, H, extraLevel) {
  const count = m._hj_view(view.cx, view.cy, view.w, W, H, extraLevel);
  return parseGeometry(doubles(m, m._hj_view_data(), count));
}

function parseGeometry(d) {
  let at = 0;
  const segments = () => {
    const list = [];
    for (let s = d[at++]; s > 0; s--, at += 4) list.push([d[at], d[at + 1], d[at + 2], d[at + 3]]);
    return list;
  };
  const contours = [];
  for (let c = d[at++]; c > 0; c--) contours.push(segments());
  const feasible = [];
  for (let v = d[at++]; v > 0; v--, at += 2) feasible.push([d[at], d[at + 1]]);
  const boundaries = segments();
  const spacing = d[at++];
  const axis = () => { const list = Array.from(d.subarray(at + 1, at + 1 + d[at])); at += 1 + list.length; return list; };
  const x1 = axis(), x2 = axis();
  const labels = [];
  for (let l = d[at++]; l > 0; l--, at += 3) labels.push({ x: d[at], y: d[at + 1], level: d[at + 2] });
  return { contours, feasible, boundaries, ticks: { spacing, x1, x2 }, labels };
}

// The page's texts: not in a worker, which forms none.
const words = () => hj.words || require('./words.js');

// How the run ended, in words; `ending` names the cause of a stop (the page data's kind).
function endingText(run, ending) {
  const { say } = words();
  if (run.code > 0) return say(run.code === 205 ? 'ending.overflow' : 'ending.error', { error: run.code });
  if (run.code === STOPPED) {
    const after = { block: run.total };
    if (ending === 'outputClosed') return say('ending.outputClosedAfter', after);
    if (ending === 'stopped') return say('ending.stoppedAfter', after);
    return say('ending.interruptedAfter', after);
  }
  return say(run.feasible === 0 ? 'ending.infeasible' : 'ending.finished');
}

// What was thinned, in words.
function thinningText(run) {
  const { say } = words();
  if (run.stride <= 1) return say('thinning.all', { total: run.total });
  return say('thinning.thinned', { total: run.total, head: 50000, tail: 50000, stride: run.stride, kept: run.K });
}

// Whether the engine read the inputs as the program stored them (the page's data says how).
function sameAsStored(run, stored) {
  if (!stored) return true;
  const r = run.inputsRead;
  if (r.length !== stored.x.length + 2 || r[0] !== stored.n) return false;
  return stored.x.every((v, k) => r[1 + k] === v) && r[r.length - 1] === stored.step;
}

hj.run = {
  // This script's text, for a worker that runs the search with it.
  source: typeof document !== 'undefined' && document.currentScript ? document.currentScript.textContent : '',
  START, PROBE, PATTERN, RETURN, REDUCE, PENALTY_FROM, STOPPED, DETAIL, TRIALS,
  typedLines, runSearch, readRun, parseGeometry, endingText, thinningText, sameAsStored,
};
if (typeof module !== 'undefined') module.exports = hj.run;
})(globalThis.hjsearch = globalThis.hjsearch || {});
