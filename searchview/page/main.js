// The page at work: the engine runs the page's run (or the one its address names), and the page
// shows a block and steps, plays, zooms and pans at the reader's command; the laboratory's form
// and a click on the plane run the search again from other inputs. The address names the run and
// the block shown.
(function (hj) {
'use strict';
const $ = (id) => document.getElementById(id);
const { say } = hj.words;
const D = JSON.parse($('hj-data').textContent);
const EXAMPLE = ['2', '5', '5', '2'];
const OWN = D.inputs || EXAMPLE;

const plane = $('plane');
let W = 800, H = 600, dpr = 1, geo = hj.geometry.plane(W, H);  // the plane's size, from the layout
const slider = $('slider');
$('version').textContent = 'hjsearch ' + D.version;

let engine = null;
let run = null, drawing = null, charts = null, inputs = null;
let runAddress = '';  // the address's part that names the run shown, '' for the page's own
let WHOLE = { cx: 2, cy: 2, w: 8 }, view = { ...WHOLE }, current = 0;
let previous = null;  // the path of the run before, drawn thin and dashed

// The kept points of the run shown, for the path drawn when it is the run before.
function pathOf(r) {
  const xs = [], ys = [];
  for (let i = 0; i < r.K; i++) {
    if (r.hasPoint(i)) { xs.push(r.px(i)); ys.push(r.py(i)); }
  }
  return { xs, ys };
}

let searcher = null;  // the search in a worker; null where the browser refuses one
let shown = Promise.resolve();  // the run asked for last, once it is shown
let asked = 0;

// Runs the search of `typed` and shows it at block `block` (its number, when given); `named` is
// the address's part that names the run ('' for the page's own run). In a worker the page goes
// on meanwhile, with the progress shown and the run stoppable; a run asked for later replaces it.
function runAndShow(typed, block, named) {
  const own = typed === OWN;
  // A Ctrl-C or a closed output stopped the page's own run after its last block.
  const stopAt = own && D.ending && (D.ending.kind === 'interrupted' || D.ending.kind === 'outputClosed')
    ? D.ending.blocks : -1;
  const ask = ++asked;
  if (!searcher) {
    shown = show(hj.run.runSearch(engine, typed, stopAt), typed, block, named);
    return shown;
  }
  $('progress').textContent = say('progress.running');
  $('stop').hidden = false;
  shown = searcher.run(typed, stopAt, (count) => {
    $('progress').textContent = say('progress.blocks', { count });
  }).then((made) => {
    if (ask !== asked) return;
    $('progress').textContent = '';
    $('stop').hidden = true;
    return show(made, typed, block, named);
  }, () => {
    // The worker was refused after all: the search runs on the page.
    if (ask !== asked) return;
    searcher = null;
    refuse(say('notice.noWorker'));
    $('progress').textContent = '';
    $('stop').hidden = true;
    return runAndShow(typed, block, named);
  });
  return shown;
}

// A pause that lets the page handle what is waiting before the next part of the work.
const pause = () => new Promise((done) => setTimeout(done));

// Shows the run `made` of the typed texts `typed`, in parts that each hold the page briefly.
async function show(made, typed, block, named) {
  const own = typed === OWN;
  runAddress = named;
  if (run && run.K) previous = pathOf(run);
  run = hj.run.readRun(engine, made);
  charts = null;  // until they are made again below
  inputs = typed;
  const fields = hj.address.fieldsOf(typed);
  $('count').value = fields.count;
  $('start').value = fields.coordinates.join(',');
  $('step').value = fields.step;
  drawing = makeDrawing();
  WHOLE = run.wholeView(W, H);
  view = { ...WHOLE };
  current = 0;
  await pause();
  drawPlane();
  const madeCharts = hj.charts.createCharts(run, {
    value: $('chartValue'), step: $('chartStep'), evaluations: $('chartEval'),
  }, { reading, penaltyText: problem.penaltyText });
  for (const build of madeCharts.builders) {
    await pause();
    build();
  }
  charts = madeCharts;
  longrun.show();
  const refused = run.code > 0 && run.code !== 205;
  const cause = made.stopped ? 'stopped' : own && D.ending ? D.ending.kind : '';
  run.cause = cause;
  $('ending').textContent = refused ? '' : hj.run.endingText(run, cause);
  $('thinning').textContent = refused ? '' : hj.run.thinningText(run);
  $('error').textContent = run.code > 0 ? run.message : '';
  $('explanation').textContent = run.explanation;
  $('report').textContent = run.report;
  $('typed').textContent = hj.panel.typedText(fields);
  hj.panel.showDistance(run, reading, problem);
  if (own && D.stored && !hj.run.sameAsStored(run, D.stored)) {
    $('error').textContent = say('error.misread');
  }
  for (const id of ['first', 'prev', 'next', 'last', 'play', 'slider', 'prevSweep', 'nextSweep',
    'prevPattern', 'nextPattern', 'prevReduce', 'nextReduce']) $(id).disabled = run.K === 0;
  $('saveTranscript').disabled = run.stride > 1;
  $('savePicture').disabled = run.code > 0 && run.code !== 205;
  $('saveTranscript').title = run.stride > 1 ? say('save.transcriptThinned') : '';
  $('saveTable').disabled = run.stride > 1 || (run.code > 0 && run.code !== 205);
  $('saveTable').title = run.stride > 1 ? say('save.tableThinned') : '';
  if (run.K === 0) {
    current = 0;
    $('blockTitle').textContent = say('block.none');
    for (const id of ['chartValue', 'chartStep', 'chartEval']) {
      const c = $(id);
      c.getContext('2d').clearRect(0, 0, c.width, c.height);
    }
    $('trace').textContent = '';
    $('values').replaceChildren();
    $('trials').replaceChildren();
    $('result').hidden = true;
    $('decision').textContent = $('cost').textContent = '';
    drawPlane();
    setAddress();
    return;
  }
  if (block === null || block === undefined) go(0);
  else go(run.nearestIndex(block), block);
}

// The reading form of a number, the engine's; for the plane, a tick's value at its spacing too.
const reading = (v) => engine.UTF8ToString(engine._hj_reading(v));
reading.exact = (v) => engine.UTF8ToString(engine._hj_exact(v));
const planeText = (v, spacing) => (spacing === undefined ? reading(v) : run.tickText(v, spacing));

// The plane's size follows its box; the view keeps its centre and width, or shows the whole path
// where it did.
hj.layout.watchPlane($('planeBox'), plane, (size) => {
  ({ W, H, dpr } = size);
  geo = hj.geometry.plane(W, H);
  if (!run) return;
  const before = WHOLE;
  WHOLE = run.wholeView(W, H);
  view = hj.layout.resizedView(view, before, WHOLE);
  drawing = makeDrawing();
  drawPlane();
});

// The map of the run shown at the plane's size: the plane, or the graph for one variable.
function makeDrawing() {
  return hj.fitted.createMap(plane, $('strip'), run, W, H, dpr, previous, reading, problem, planeText);
}
let problem = null;  // the test problem's facts, the engine's

// The plane: the path up to the current block (all of it with the whole path), the point found at
// the end of a finished run.
function drawPlane() {
  const whole = $('wholePath').checked;
  const found = run.code === 0 && run.K > 0 && (whole || current === run.K - 1);
  drawing.draw(view, current, whole ? run.K - 1 : current, found,
    (t) => say(t.feasible ? 'value.f' : 'value.penaltyShort', { value: reading(t.value) }));
  hj.panel.showScale(view.w, reading);
}

function showBlock(requested) {
  hj.panel.showBlock(run, current, requested, reading, problem);
}

// The address: the block alone for the page's own run, else the run and the block; and the
// language, when the address asked for one.
function setAddress() {
  const number = run.K ? Number(slider.value) : undefined;  // the block asked for
  const pieces = [runAddress.replace(/^#/, ''), number === undefined ? '' : 'block=' + number,
    hj.words.addressPart()].filter((piece) => piece);
  const hash = pieces.length ? '#' + pieces.join('&') : '';
  if (hash && location.hash !== hash) history.replaceState(null, '', hash);
}

// ---- stepping ----------------------------------------------------------------------------
// While playing (`playing`) the address is set when play stops.
function go(index, requested, playing) {
  if (run.K === 0) return;
  const { C } = run;
  current = Math.max(0, Math.min(run.K - 1, index));
  slider.value = String(requested ?? C.num[current]);
  if ($('follow').checked) {
    view = geo.followed(view, run.markX(current), run.markY(current), Math.abs(C.step[current]));
  }
  drawPlane();
  if (charts) charts.draw(current);
  showBlock(requested);
  if (!playing) setAddress();
}

// The run and the block the address names.
function fromAddress() {
  const { inputs: named, block } = hj.address.parseAddress(location.hash);
  const part = hj.address.runPart(location.hash);
  if (!run || part !== runAddress) {
    runAndShow(named || OWN, block, part);
  } else if (run.K) {
    if (block === null) go(0); else go(run.nearestIndex(block), block);
  }
}

// Play, a batch of blocks an animation frame; the address follows when it stops.
const player = hj.play.createPlayer({
  speed: () => Number($('speed').value),
  advance: (n) => { go(current + n, undefined, true); return current < run.K - 1; },
  rewind: () => { if (current >= run.K - 1) go(0); },
  changed: (playing, stopped) => {
    $('play').textContent = say(playing ? 'nav.pause' : 'nav.play');
    if (stopped) setAddress();
  },
});
const stop = player.stop, play = player.toggle;

function zoom(factor, ax, ay) {
  view = geo.zoomed(view, factor, ax, ay);
  drawPlane();
}
function pan(dx, dy) {
  view = geo.panned(view, dx, dy);
  drawPlane();
}

// ---- the laboratory ----------------------------------------------------------------------
function runForm() {
  stop();
  const count = $('count').value, start = $('start').value, step = $('step').value;
  runAndShow(hj.address.inputsOf(count, start, step), null,
    hj.address.formatAddress(count, start.split(','), step));
}
$('lab').addEventListener('submit', (e) => { e.preventDefault(); runForm(); });
$('stop').onclick = () => { if (searcher) searcher.stop(); };

const saved = hj.downloads.wire({ run: () => run, inputs: () => inputs, engine: () => engine,
  searcher: () => searcher });

// A click at pixel (x, y) of the plane starts the run there: x1 and x2 as three-decimal texts
// (x1 alone for one variable; the other coordinates kept).
function startAt(x, y) {
  const f = hj.address.fieldsOf(hj.address.inputsOf($('count').value, $('start').value, $('step').value));
  const n = Number(f.count);
  const coordinates = f.coordinates.slice();
  coordinates[0] = (view.cx + (x - W / 2) * view.w / W).toFixed(3);
  if (!(n === 1)) coordinates[1] = (view.cy - (y - H / 2) * view.w / W).toFixed(3);
  $('start').value = coordinates.join(',');
  runForm();
}

$('first').onclick = () => go(0);
$('prev').onclick = () => go(current - 1);
$('next').onclick = () => go(current + 1);
$('last').onclick = () => go(run.K - 1);
$('play').onclick = play;
for (const [id, event, direction] of [['prevSweep', 'sweep', -1], ['nextSweep', 'sweep', 1],
  ['prevPattern', 'pattern', -1], ['nextPattern', 'pattern', 1],
  ['prevReduce', 'reduce', -1], ['nextReduce', 'reduce', 1]]) {
  $(id).onclick = () => go(hj.longrun.eventFrom(run, Number(slider.value), event, direction));
}
$('zoomIn').onclick = () => zoom(1.5);
$('zoomOut').onclick = () => zoom(1 / 1.5);
$('whole').onclick = () => { $('follow').checked = false; view = { ...WHOLE }; drawPlane(); };
$('follow').onchange = () => go(current);
$('wholePath').onchange = () => { if (run) drawPlane(); };
slider.addEventListener('input', () => { const n = Number(slider.value); go(run.nearestIndex(n), n); });
const longrun = hj.longrun.wire({ run: () => run, charts: () => charts, go });
window.addEventListener('hashchange', fromAddress);

// Keys by their physical place (event.code). Space plays and pauses wherever the focus is but in
// a text field, and a focused button or box is not pressed by it too.
const isText = (t) => (t instanceof HTMLInputElement && t.type === 'text') || t instanceof HTMLTextAreaElement;
document.addEventListener('keydown', (e) => {
  if (!run || e.ctrlKey || e.altKey || e.metaKey || isText(e.target)) return;
  const action = hj.navigate.keyAction(e.code, e.shiftKey);
  if (!action) return;
  if (e.target instanceof HTMLSelectElement && action[0] !== 'play') return;
  e.preventDefault();
  if (e.repeat && action[0] === 'play') return;
  switch (action[0]) {
    case 'pan': pan(action[1], action[2]); break;
    case 'step': go(current + action[1]); break;
    case 'first': go(0); break;
    case 'last': go(run.K - 1); break;
    case 'event': go(hj.longrun.eventFrom(run, Number(slider.value), action[1], action[2])); break;
    case 'zoom': zoom(action[1]); break;
    default: play();
  }
});
document.addEventListener('keyup', (e) => {
  if (e.code === 'Space' && !isText(e.target)) e.preventDefault();
});

plane.addEventListener('wheel', (e) => {
  e.preventDefault();
  if (!run) return;
  const r = plane.getBoundingClientRect();
  zoom(e.deltaY < 0 ? 1.25 : 1 / 1.25, e.clientX - r.left - plane.clientLeft,
    e.clientY - r.top - plane.clientTop);
}, { passive: false });
// A drag pans; a press that moves under 4 pixels and lasts under 300 ms is a click.
let drag = null;
plane.addEventListener('pointerdown', (e) => {
  if (!run) return;
  drag = { x: e.clientX, y: e.clientY, x0: e.clientX, y0: e.clientY, t0: performance.now() };
  plane.setPointerCapture(e.pointerId);
  plane.classList.add('dragging');
});
plane.addEventListener('pointermove', (e) => {
  if (!drag) return;
  pan(e.clientX - drag.x, e.clientY - drag.y);
  drag.x = e.clientX; drag.y = e.clientY;
});
plane.addEventListener('pointerup', (e) => {
  const d = drag;
  drag = null; plane.classList.remove('dragging');
  if (!d || Math.hypot(e.clientX - d.x0, e.clientY - d.y0) >= 4 || performance.now() - d.t0 >= 300) return;
  const r = plane.getBoundingClientRect();
  startAt(e.clientX - r.left - plane.clientLeft, e.clientY - r.top - plane.clientTop);
});
plane.addEventListener('pointercancel', () => { drag = null; plane.classList.remove('dragging'); });

// ---- the start: the engine, or one line that says why the page cannot run it ----------------
let settle;
const ready = new Promise((done) => { settle = done; });
function refuse(text) {
  $('notice').textContent = text;
  $('notice').hidden = false;
}
if (typeof WebAssembly !== 'object') {
  refuse(say('notice.noWebassembly'));
  settle(false);
} else if (typeof createHjEngine !== 'function' || !$('hj-module')) {
  refuse(say('notice.noEngine'));
  settle(false);
} else if (typeof DecompressionStream !== 'function') {
  refuse(say('notice.noDecompression'));
  settle(false);
} else {
  // The module is in the page, packed; its bytes are handed to the engine's script, which then
  // fetches nothing (the policy allows no fetch).
  const made = hj.worker.unpackModule($('hj-module').textContent)
    .then((wasmBinary) => createHjEngine({ wasmBinary }));
  made.then((m) => {
    engine = m;
    problem = JSON.parse(m.UTF8ToString(m._hj_problem()));
    hj.panel.showProblem(problem, reading);
    try {
      searcher = hj.worker.createSearcher($('hj-engine').textContent, hj.run.source,
        $('hj-module').textContent);
    } catch (e) {
      refuse(say('notice.noWorker'));
    }
    try {
      fromAddress();
    } finally {
      shown.then(() => settle(true), () => settle(false));
    }
  }, () => {
    refuse(say('notice.webassemblyRefused'));
    settle(false);
  });
}

// For tools that inspect the page: the current block, the view and the run.
window.hjPage = {
  whenReady: () => ready,
  // The run asked for last, once it is shown.
  whenShown: () => shown,
  transcript: () => run.transcript(),
  whenPictureSaved: () => saved.picture(),
  whenTableSaved: () => saved.table(),
  run: () => ({ total: run.total, kept: run.K, code: run.code }),
  index: () => current,
  number: () => (run && run.K ? run.C.num[current] : undefined),
  view: () => ({ cx: view.cx, cy: view.cy, w: view.w, width: W, height: H }),
  point: () => [run.markX(current), run.markY(current)],
  // What the plane draws now: the path up to which kept block, whether the point found, the base
  // point and how many trials.
  drawn: () => drawing.drawn(),
  // The contours' labels, the ticks' values and the boxes of the texts and ticks drawn.
  labelled: () => drawing.labelled(),
  reading: (v) => reading(v),
  // Play's last frames: the work of each in ms and the blocks it advanced.
  played: () => player.record,
  // The run shown as its texts: every kept block's lines, the report, the error and its
  // explanation.
  texts: () => {
    const lines = [];
    for (let i = 0; i < run.K; i++) lines.push(...run.traceLines(i));
    return { lines, last: run.K ? run.traceLines(run.K - 1) : [], report: run.report, error: run.code > 0 ? run.message : '',
      explanation: run.explanation, inputs, address: location.hash };
  },
};
})(globalThis.hjsearch);
