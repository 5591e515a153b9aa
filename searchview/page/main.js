// The page at work: the engine runs the page's run (or the one its address names), and the page
// shows a block and steps, plays, zooms and pans at the reader's command; the laboratory's form
// and a click on the plane run the search again from other inputs. The address names the run and
// the block shown.
(function (hj) {
'use strict';
const $ = (id) => document.getElementById(id);
const { say } = hj.words;
// A page whose own run cannot be read says so (see the start below) and shows the example.
const embeddedRun = hj.pagedata.readPageData($('hj-data').textContent) || { damaged: true, version: '' };
const EXAMPLE = ['2', '5', '5', '2'];
const ownInputs = embeddedRun.inputs || EXAMPLE;

const plane = $('plane');
let planeWidth = 800, planeHeight = 600, pixelRatio = 1, planeGeometry = hj.geometry.plane(planeWidth, planeHeight);  // the plane's size, from the layout
const slider = $('slider');
$('version').textContent = 'hjsearch ' + embeddedRun.version;

let engine = null;
// The page's state, from which it renders; the map drawn for the run shown at the plane's size.
const state = hj.session.createState();
let drawing = null;

// The kept points of the run shown, for the path drawn when it is the run before.
function pathOf(run) {
  const xs = [], ys = [];
  for (let i = 0; i < run.keptBlocks; i++) {
    if (run.hasPoint(i)) { xs.push(run.px(i)); ys.push(run.py(i)); }
  }
  return { xs, ys };
}

let session = null;  // the runs asked for, searched in a worker where the browser allows one
let shown = Promise.resolve();  // the run asked for last, once it is shown
const WORKER_REFUSED = say('notice.noWorker');

// Runs the search of `typed` and shows it at block `block` (its number, when given); `named` is
// the address's part that names the run ('' for the page's own run). In a worker the page goes
// on meanwhile, with the progress shown and the run stoppable; a run asked for later replaces it.
function runAndShow(typed, block, named) {
  const own = typed === ownInputs;
  // A Ctrl-C or a closed output stopped the page's own run after its last block.
  const stopAt = own && embeddedRun.ending && (embeddedRun.ending.kind === 'interrupted' || embeddedRun.ending.kind === 'outputClosed')
    ? embeddedRun.ending.blocks : -1;
  shown = session.ask(typed, stopAt).then((made) => (made ? show(made, typed, block, named) : undefined));
  return shown;
}

// The search going on, from the state: its progress and the button that stops it.
function renderSearch() {
  $('progress').textContent = !state.searching ? ''
    : state.heard ? say('progress.blocks', { count: state.heard }) : say('progress.running');
  $('stop').hidden = !state.searching;
  if (state.refusedWorker) refuse(WORKER_REFUSED);
}

// A pause that lets the page handle what is waiting before the next part of the work.
const pause = () => new Promise((done) => setTimeout(done));

// Shows the run `made` of the typed texts `typed`, in parts that each hold the page briefly.
async function show(made, typed, block, named) {
  const own = typed === ownInputs;
  state.address = named;
  if (state.run && state.run.keptBlocks) state.previousPath = pathOf(state.run);
  state.run = hj.run.readRun(engine, made);
  state.charts = null;  // until they are made again below
  state.inputs = typed;
  const fields = hj.address.fieldsOf(typed);
  $('count').value = fields.count;
  $('start').value = fields.coordinates.join(',');
  $('step').value = fields.step;
  drawing = makeDrawing();
  state.whole = state.run.wholeView(planeWidth, planeHeight);
  state.view = { ...state.whole };
  state.current = 0;
  state.requested = undefined;
  await pause();
  state.run.cause = made.stopped ? 'stopped' : own && embeddedRun.ending ? embeddedRun.ending.kind : '';
  $('ending').textContent = state.run.endingText(state.run.cause);
  $('thinning').textContent = state.run.thinningText();
  $('error').textContent = state.run.code > 0 ? state.run.message : '';
  $('explanation').textContent = state.run.explanation;
  $('report').textContent = state.run.report;
  $('typed').textContent = hj.panel.typedText(fields);
  hj.panel.showDistance(state.run, reading, problem);
  if (own && embeddedRun.stored && !hj.run.sameAsStored(state.run, embeddedRun.stored)) {
    $('error').textContent = say('error.misread');
  }
  for (const id of ['first', 'prev', 'next', 'last', 'play', 'slider', 'prevSweep', 'nextSweep',
    'prevPattern', 'nextPattern', 'prevReduce', 'nextReduce']) $(id).disabled = state.run.keptBlocks === 0;
  $('saveTranscript').disabled = state.run.stride > 1;
  $('savePicture').disabled = state.run.refused;
  $('saveTranscript').title = state.run.stride > 1 ? say('save.transcriptThinned') : '';
  $('saveTable').disabled = state.run.stride > 1 || state.run.refused;
  $('saveTable').title = state.run.stride > 1 ? say('save.tableThinned') : '';
  if (state.run.keptBlocks === 0) {
    state.current = 0;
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
    render();
    return;
  }
  // The block asked for first, with the plane; then the charts, made in parts.
  const shownRun = state.run;
  longrun.show();
  if (block === null || block === undefined) go(0);
  else go(state.run.nearestIndex(block), block);
  const madeCharts = hj.charts.createCharts(state.run, {
    value: $('chartValue'), step: $('chartStep'), evaluations: $('chartEval'),
  }, { reading, penaltyText: problem.penaltyText });
  for (const build of madeCharts.builders) {
    await pause();
    if (state.run !== shownRun) return;
    build();
  }
  state.charts = madeCharts;
  longrun.show();
  render();
}

// The reading form of a number, the engine's; for the plane, a tick's value at its spacing too.
const reading = (v) => engine.UTF8ToString(engine._hj_reading(v));
reading.exact = (v) => engine.UTF8ToString(engine._hj_exact(v));
const planeText = (v, spacing) => (spacing === undefined ? reading(v) : state.run.tickText(v, spacing));

// The plane's size follows its box; the view keeps its centre and width, or shows the whole path
// where it did.
hj.layout.watchPlane($('planeBox'), plane, (size) => {
  ({ width: planeWidth, height: planeHeight, pixelRatio } = size);
  planeGeometry = hj.geometry.plane(planeWidth, planeHeight);
  if (!state.run) return;
  const before = state.whole;
  state.whole = state.run.wholeView(planeWidth, planeHeight);
  state.view = hj.layout.resizedView(state.view, before, state.whole);
  drawing = makeDrawing();
  render();
});

// The map of the run shown at the plane's size: the plane, or the graph for one variable.
function makeDrawing() {
  return hj.fitted.createMap(plane, $('strip'), state.run, planeWidth, planeHeight, pixelRatio, state.previousPath, reading, problem, planeText);
}
let problem = null;  // the test problem's facts, the engine's

// The plane: the path up to the current block (all of it with the whole path), the point found at
// the end of a finished run.
function drawPlane() {
  const whole = $('wholePath').checked;
  const found = state.run.code === 0 && state.run.keptBlocks > 0 && (whole || state.current === state.run.keptBlocks - 1);
  drawing.draw(state.view, state.current, whole ? state.run.keptBlocks - 1 : state.current, found, (trial) => trial.mark);
  hj.panel.showScale(state.view.w, reading);
}

function showBlock(requested) {
  hj.panel.showBlock(state.run, state.current, requested, reading);
}

// The address: the block alone for the page's own run, else the run and the block; and the
// language, when the address asked for one.
function setAddress() {
  const number = state.run.keptBlocks ? Number(slider.value) : undefined;  // the block asked for
  const pieces = [state.address.replace(/^#/, ''), number === undefined ? '' : 'block=' + number,
    hj.words.addressPart()].filter((piece) => piece);
  const hash = pieces.length ? '#' + pieces.join('&') : '';
  if (hash && location.hash !== hash) history.replaceState(null, '', hash);
}

// ---- stepping ----------------------------------------------------------------------------
// Shows the kept block `index`; `requested` is the block number asked for, when one was.
function go(index, requested) {
  if (state.run.keptBlocks === 0) return;
  const { columns } = state.run;
  state.current = Math.max(0, Math.min(state.run.keptBlocks - 1, index));
  state.requested = requested;
  slider.value = String(requested ?? columns.number[state.current]);
  if ($('follow').checked) {
    state.view = planeGeometry.followed(state.view, state.run.markX(state.current), state.run.markY(state.current), Math.abs(columns.step[state.current]));
  }
  render();
}

// The page from its state, the one way every change is shown: the plane when its view, block,
// map or whole path changed, the charts' line and the block panel when the block (or the run, or
// its charts) changed, and the address but during play (it follows when play stops).
let rendered = {};
function render() {
  const { run } = state;
  if (!run) return;
  const wholePath = $('wholePath').checked;
  const showing = { run, drawing, view: state.view, current: state.current, requested: state.requested,
    charts: state.charts, wholePath };
  const changed = (...fields) => fields.some((field) => rendered[field] !== showing[field]);
  if (changed('drawing', 'view', 'current', 'wholePath')) drawPlane();
  if (run.keptBlocks > 0) {
    const block = changed('run', 'current', 'requested');
    if (state.charts && (block || changed('charts'))) state.charts.draw(state.current);
    if (block) showBlock(state.requested);
  }
  if (!state.playing) setAddress();
  rendered = showing;
}

// The run and the block the address names.
function fromAddress() {
  const { inputs: named, block } = hj.address.parseAddress(location.hash);
  const part = hj.address.runPart(location.hash);
  if (!state.run || part !== state.address) {
    runAndShow(named || ownInputs, block, part);
  } else if (state.run.keptBlocks) {
    if (block === null) go(0); else go(state.run.nearestIndex(block), block);
  }
}

// Play, a batch of blocks an animation frame; the address follows when it stops.
const player = hj.play.createPlayer({
  speed: () => Number($('speed').value),
  advance: (count) => { go(state.current + count); return state.current < state.run.keptBlocks - 1; },
  rewind: () => { if (state.current >= state.run.keptBlocks - 1) go(0); },
  changed: (playing, stopped) => {
    state.playing = playing;
    $('play').textContent = say(playing ? 'nav.pause' : 'nav.play');
    if (stopped) render();
  },
});
const play = player.toggle;

function zoom(factor, ax, ay) {
  state.view = planeGeometry.zoomed(state.view, factor, ax, ay);
  render();
}
function pan(dx, dy) {
  state.view = planeGeometry.panned(state.view, dx, dy);
  render();
}

// ---- the laboratory ----------------------------------------------------------------------
function runForm() {
  const count = $('count').value, start = $('start').value, step = $('step').value;
  runAndShow(hj.address.inputsOf(count, start, step), null,
    hj.address.formatAddress(count, start.split(','), step));
}
$('lab').addEventListener('submit', (e) => { e.preventDefault(); runForm(); });
$('stop').onclick = () => session.stop();

const saved = hj.downloads.wire({ run: () => state.run, inputs: () => state.inputs, engine: () => engine,
  searcher: () => session.searcher() });

// A click at pixel (x, y) of the plane starts the run there: x1 and x2 as three-decimal texts
// (x1 alone for one variable; the other coordinates kept).
function startAt(x, y) {
  const fields = hj.address.fieldsOf(hj.address.inputsOf($('count').value, $('start').value, $('step').value));
  const count = Number(fields.count);
  const coordinates = fields.coordinates.slice();
  coordinates[0] = (state.view.cx + (x - planeWidth / 2) * state.view.w / planeWidth).toFixed(3);
  if (!(count === 1)) coordinates[1] = (state.view.cy - (y - planeHeight / 2) * state.view.w / planeWidth).toFixed(3);
  $('start').value = coordinates.join(',');
  runForm();
}

$('first').onclick = () => go(0);
$('prev').onclick = () => go(state.current - 1);
$('next').onclick = () => go(state.current + 1);
$('last').onclick = () => go(state.run.keptBlocks - 1);
$('play').onclick = play;
for (const [id, event, direction] of [['prevSweep', 'sweep', -1], ['nextSweep', 'sweep', 1],
  ['prevPattern', 'pattern', -1], ['nextPattern', 'pattern', 1],
  ['prevReduce', 'reduce', -1], ['nextReduce', 'reduce', 1]]) {
  $(id).onclick = () => go(hj.longrun.eventFrom(state.run, Number(slider.value), event, direction));
}
$('zoomIn').onclick = () => zoom(1.5);
$('zoomOut').onclick = () => zoom(1 / 1.5);
$('whole').onclick = () => { $('follow').checked = false; state.view = { ...state.whole }; render(); };
$('follow').onchange = () => go(state.current);
$('wholePath').onchange = render;
slider.addEventListener('input', () => { const n = Number(slider.value); go(state.run.nearestIndex(n), n); });
const longrun = hj.longrun.wire({ run: () => state.run, charts: () => state.charts, go });
window.addEventListener('hashchange', fromAddress);

// Keys by their physical place (event.code). Space plays and pauses wherever the focus is but in
// a text field, and a focused button or box is not pressed by it too.
const isText = (t) => (t instanceof HTMLInputElement && t.type === 'text') || t instanceof HTMLTextAreaElement;
document.addEventListener('keydown', (e) => {
  if (!state.run || e.ctrlKey || e.altKey || e.metaKey || isText(e.target)) return;
  const action = hj.navigate.keyAction(e.code, e.shiftKey);
  if (!action) return;
  if (e.target instanceof HTMLSelectElement && action[0] !== 'play') return;
  e.preventDefault();
  if (e.repeat && action[0] === 'play') return;
  switch (action[0]) {
    case 'pan': pan(action[1], action[2]); break;
    case 'step': go(state.current + action[1]); break;
    case 'first': go(0); break;
    case 'last': go(state.run.keptBlocks - 1); break;
    case 'event': go(hj.longrun.eventFrom(state.run, Number(slider.value), action[1], action[2])); break;
    case 'zoom': zoom(action[1]); break;
    default: play();
  }
});
document.addEventListener('keyup', (e) => {
  if (e.code === 'Space' && !isText(e.target)) e.preventDefault();
});

plane.addEventListener('wheel', (e) => {
  e.preventDefault();
  if (!state.run) return;
  const r = plane.getBoundingClientRect();
  zoom(e.deltaY < 0 ? 1.25 : 1 / 1.25, e.clientX - r.left - plane.clientLeft,
    e.clientY - r.top - plane.clientTop);
}, { passive: false });
// A drag pans; a press that moves under 4 pixels and lasts under 300 ms is a click.
let drag = null;
plane.addEventListener('pointerdown', (e) => {
  if (!state.run) return;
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
  const pressed = drag;
  drag = null; plane.classList.remove('dragging');
  if (!pressed || Math.hypot(e.clientX - pressed.x0, e.clientY - pressed.y0) >= 4
    || performance.now() - pressed.t0 >= 300) return;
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
if (embeddedRun.damaged) refuse(say('notice.damaged'));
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
    hj.run.useLanguage(m, hj.words.language());
    problem = JSON.parse(m.UTF8ToString(m._hj_problem()));
    hj.panel.showProblem(problem, reading);
    let searcher = null;
    try {
      searcher = hj.worker.createSearcher($('hj-engine').textContent, hj.run.source,
        $('hj-module').textContent);
    } catch (e) {
      refuse(WORKER_REFUSED);
    }
    session = hj.session.createSession(state, { searcher, stopPlay: () => player.stop(),
      runHere: (typed, stopAt) => hj.run.runSearch(engine, typed, stopAt), changed: renderSearch });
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
  transcript: () => state.run.transcript(),
  whenPictureSaved: () => saved.picture(),
  whenTableSaved: () => saved.table(),
  run: () => ({ total: state.run.total, kept: state.run.keptBlocks, code: state.run.code }),
  index: () => state.current,
  number: () => (state.run && state.run.keptBlocks ? state.run.columns.number[state.current] : undefined),
  view: () => ({ cx: state.view.cx, cy: state.view.cy, w: state.view.w, width: planeWidth, height: planeHeight }),
  point: () => [state.run.markX(state.current), state.run.markY(state.current)],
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
    const lines = state.run.keptBlocks ? state.run.keptTrace().replace(/\n$/, '').split('\n') : [];
    return { lines, last: state.run.keptBlocks ? state.run.traceLines(state.run.keptBlocks - 1) : [], report: state.run.report, error: state.run.code > 0 ? state.run.message : '',
      explanation: state.run.explanation, inputs: state.inputs, address: location.hash };
  },
};
})(globalThis.hjsearch);
