// A run made by the engine (the program's own search, compiled to WebAssembly) from the typed
// texts of a run, and what the other parts ask of it: its kept blocks' numbers as the engine's
// exact doubles, their trace lines, and the geometry of a view. It computes no number of the run.
(function (hj) {
'use strict';

// The engine's text at `pointer`.
const text = (m, pointer) => m.UTF8ToString(pointer);
// `count` doubles the engine wrote at `pointer`.
const doubles = (m, pointer, count) => m.HEAPF64.slice(pointer / 8, pointer / 8 + count);
// The facts the engine names (its block kinds, the run's endings, the error numbers, ...).
const namesOf = (m) => JSON.parse(text(m, m._hj_names()));

// The lines the engine reads: each typed text on a line of its own.
function typedLines(inputs) {
  return inputs.map((t) => t + '\n').join('');
}

// Runs the search of `inputs` (typed texts) in the engine module `m`, stopped after `lastBlock`
// blocks when that is not negative: the run's own facts (its end, its texts, its inputs as read,
// its result). With `handOver` the kept blocks come along as the engine packed them, so that the
// run can be shown by another engine (the page's, from a worker's).
function runSearch(m, inputs, lastBlock = -1, handOver = false) {
  const code = withText(m, typedLines(inputs), (at, size) => m._hj_run_until(at, size, 0, lastBlock));
  // The count is the run's once every input was read (a refused count may be any number).
  const count = doubles(m, m._hj_inputs(), 1)[0];
  const made = {
    code, variableCount: count,
    message: text(m, m._hj_error_message()), explanation: text(m, m._hj_explanation()),
    report: text(m, m._hj_report()), head: text(m, m._hj_transcript_head()),
    inputsRead: count > 0 ? doubles(m, m._hj_inputs(), 2 + count) : new Float64Array(0),
    feasible: m._hj_result_feasible(), distance: Array.from(doubles(m, m._hj_result_distance(), 3)),
    // The blocks of the whole run by kind.
    kinds: Array.from(doubles(m, m._hj_kind_counts(), 5)),
    packed: null,
  };
  if (handOver) {
    const p = m._hj_packed_record();
    made.packed = m.HEAPU8.slice(p, p + m._hj_packed_size());
  }
  return made;
}

// The engine module `m` takes the kept blocks another engine packed; throws when it cannot.
function adoptRecord(m, packed) {
  const at = m._malloc(packed.length);
  m.HEAPU8.set(packed, at);
  const adopted = m._hj_adopt_record(at, packed.length);
  m._free(at);
  if (!adopted) throw new Error('the engine could not read the run\'s record');
}

// What the page asks of a run made by runSearch, in `m` (the page's own engine): its current run,
// or the kept blocks handed over with the run, which it adopts. The blocks' numbers come as
// columns by the engine's names, each block's words as the engine's record of it.
function readRun(m, made) {
  if (made.packed) adoptRecord(m, made.packed);
  const names = namesOf(m);
  const keptBlocks = m._hj_kept_blocks(), variableCount = made.variableCount;
  const columnNames = JSON.parse(text(m, m._hj_column_names()));
  const all = doubles(m, m._hj_columns(), columnNames.length * keptBlocks);
  const column = (name) => all.subarray(columnNames.indexOf(name) * keptBlocks, (columnNames.indexOf(name) + 1) * keptBlocks);
  // The kept blocks' numbers, a column each, by the engine's names; the coordinates of the point
  // and of the base point also in point[k] and base[k].
  const columns = Object.fromEntries(columnNames.map((name) => [name, column(name)]));
  columns.point = Array.from({ length: variableCount }, (_, k) => column('x' + (k + 1)));
  columns.base = Array.from({ length: variableCount }, (_, k) => column('base' + (k + 1)));
  const hasPoint = (i) => columns.kind[i] !== names.kinds.reduce;
  const px = (i) => columns.point[0][i];
  const py = (i) => (variableCount >= 2 ? columns.point[1][i] : 0);
  const bx = (i) => columns.base[0][i];
  const by = (i) => (variableCount >= 2 ? columns.base[1][i] : 0);
  // The point a block is drawn at: its point, or for a step reduction the base point.
  const markX = (i) => (hasPoint(i) ? px(i) : bx(i));
  const markY = (i) => (hasPoint(i) ? py(i) : by(i));
  // Kept block i in the engine's words, titled for block `requested` when that is given.
  const words = (i, requested) => JSON.parse(text(m, m._hj_block_words(i, requested ?? NaN)));
  const traceLines = (i) => words(i).trace;
  // The trace lines of every kept block, as one text.
  const keptTrace = () => text(m, m._hj_kept_trace());
  // The last block's base value: the minimum found, or the best so far.
  const found = keptBlocks ? columns.baseValue[keptBlocks - 1] : -1;
  const total = m._hj_total_blocks(), stride = m._hj_middle_stride();
  const refused = made.code > 0 && made.code !== names.errors.overflow;
  // Where a thinned run left blocks out, and the box around the kept path.
  const leftOut = Array.from(doubles(m, m._hj_left_out(), 4));
  const bounds = Array.from(doubles(m, m._hj_path_bounds(), 6));

  // The index of the kept block nearest to block `number`.
  function nearestIndex(number) {
    let lo = 0, hi = keptBlocks - 1;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if (columns.number[mid] < number) lo = mid + 1; else hi = mid;
    }
    if (lo > 0 && number - columns.number[lo - 1] <= columns.number[lo] - number) lo--;
    return lo;
  }

  // The run's transcript as a pipe gets it, but for the place of a run-time error, which is the
  // program's own; null for a thinned run, whose kept blocks are not the whole trace.
  function transcript() {
    if (stride > 1) return null;
    let t = made.head + keptTrace();
    if (made.code === 0) t += made.report;
    else if (made.code > 0) t += 'Runtime error ' + made.code + '.\r\n';
    return t;
  }

  // How the run ended, as the engine numbers endings; `cause` names the cause of a stop (the page
  // data's ending, or 'stopped').
  function ending(cause) {
    if (made.code > 0) return names.endings.error;
    if (made.code === names.stopped) return names.endings[cause] ?? names.endings.interrupted;
    return names.endings.finished;
  }
  // The same in the engine's words; '' for a refused input.
  function endingText(cause) {
    if (refused) return '';
    return text(m, m._hj_ending_text(ending(cause), Math.max(made.code, 0), made.feasible !== 0, total));
  }

  return {
    ...made, keptBlocks, columns, names, total, stride, refused, hasPoint, px, py, bx, by, markX, markY, words, traceLines, keptTrace,
    nearestIndex, found, transcript, ending, endingText,
    thinningText: () => (refused ? '' : text(m, m._hj_thinning_text())),
    leftOut, bounds,
    geometry: (view, width, height) => viewGeometry(m, view, width, height, found),
    // The graph of f along x1 in a view (the engine's doubles, as hj_line_view gives them), the
    // pixel row of its point at x1, and a tick's label.
    lineShapes: (view, width, height) => {
      const count = m._hj_line_view(view.cx, view.w, width, height);
      return doubles(m, m._hj_view_data(), count);
    },
    lineY: (view, width, height, x1) => m._hj_line_y(view.cx, view.w, width, height, x1),
    tickText: (value, spacing) => text(m, m._hj_tick_text(value, spacing)),
    wholeView: (width, height) => wholeView(m, bounds, width, height),
  };
}

// The view of width × height pixels that shows the whole path of a run, its bounds `bounds` (the engine's).
function wholeView(m, bounds, width, height) {
  const v = doubles(m, m._hj_fitted_view(...bounds, width, height), 3);
  return { cx: v[0], cy: v[1], w: v[2] };
}

// The geometry of a view of width × height pixels from the engine: contour segments, the feasible polygon
// and the boundary segments in pixels from the top left corner, the ticks in x1 and x2, and where
// the contours' labels go, each with its level.
function viewGeometry(m, view, width, height, extraLevel) {
  const count = m._hj_view(view.cx, view.cy, view.w, width, height, extraLevel);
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

// Whether the engine read the inputs as the program stored them (the page's data says how).
function sameAsStored(run, stored) {
  if (!stored) return true;
  const r = run.inputsRead;
  if (r.length !== stored.x.length + 2 || r[0] !== stored.n) return false;
  return stored.x.every((v, k) => r[1 + k] === v) && r[r.length - 1] === stored.step;
}

// What `use(at, size)` gives with `text` in the engine's memory at `at` (`size` bytes and a zero).
function withText(m, text, use) {
  const size = m.lengthBytesUTF8(text);
  const at = m._malloc(size + 1);
  m.stringToUTF8(text, at, size + 1);
  try {
    return use(at, size);
  } finally {
    m._free(at);
  }
}

// The engine module `m` words its sentences and blocks in the language of `code` ('ru', 'en').
function useLanguage(m, code) {
  withText(m, code, (at) => m._hj_language(at));
}

hj.run = {
  // This script's text, for a worker that runs the search with it.
  source: typeof document !== 'undefined' && document.currentScript ? document.currentScript.textContent : '',
  namesOf, typedLines, runSearch, useLanguage, adoptRecord, readRun, parseGeometry, sameAsStored,
};
if (typeof module !== 'undefined') module.exports = hj.run;
})(globalThis.hjsearch = globalThis.hjsearch || {});
