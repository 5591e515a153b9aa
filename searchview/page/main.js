// The page at work: it reads the run, shows a block, and steps, plays, zooms and pans at the
// reader's command; the address names the block shown.
(function (hj) {
'use strict';
const $ = (id) => document.getElementById(id);
const D = JSON.parse($('hj-data').textContent);
const run = hj.data.readRun(D);
const { K, C, NV, markX, markY } = run;

const W = 800, H = 600;
const geo = hj.geometry.plane(W, H);
const dpr = window.devicePixelRatio || 1;
const plane = $('plane');
const drawing = hj.plane.createPlane(plane, run, W, H, dpr, D.found);
const WHOLE = { cx: D.view[0], cy: D.view[1], w: D.view[2] };
let view = { ...WHOLE };
let current = 0;

function drawPlane() {
  drawing.draw(view, current);
  $('scale').textContent = 'ширина вида по x1: ' + view.w.toExponential(2);
}

const charts = hj.charts.createCharts(run, {
  value: $('chartValue'), step: $('chartStep'), evaluations: $('chartEval'),
});

function showBlock(requested) {
  const i = current;
  $('blockTitle').textContent = hj.block.blockTitle(run, i, requested);
  $('trace').textContent = run.traceLines(i).join('\n');
  const table = $('values');
  table.replaceChildren(...hj.block.blockRows(run, i).map(([name, text]) => {
    const tr = document.createElement('tr');
    for (const t of [name, text]) {
      const td = document.createElement('td'); td.textContent = t; tr.appendChild(td);
    }
    return tr;
  }));
}

// ---- stepping ----------------------------------------------------------------------------
const slider = $('slider');
slider.max = String(Math.max(K - 1, 0));

function go(index, requested) {
  if (K === 0) return;
  current = Math.max(0, Math.min(K - 1, index));
  slider.value = String(current);
  if ($('follow').checked) {
    view = geo.followed(view, markX(current), markY(current), Math.abs(NV[C.step[current]]));
  }
  drawPlane();
  charts.draw(current);
  showBlock(requested);
  const hash = '#block=' + C.num[current];
  if (location.hash !== hash) history.replaceState(null, '', hash);
}

function fromAddress() {
  const m = /block=(-?\d+)/.exec(location.hash);
  if (!m || K === 0) { go(0); return; }
  const requested = Number(m[1]);
  go(run.nearestIndex(requested), requested);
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

function zoom(factor, ax, ay) {
  view = geo.zoomed(view, factor, ax, ay);
  drawPlane();
}
function pan(dx, dy) {
  view = geo.panned(view, dx, dy);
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
  fromAddress();
}

// For tools that inspect the page: the current block and the view.
window.hjPage = {
  index: () => current,
  number: () => C.num[current],
  view: () => ({ cx: view.cx, cy: view.cy, w: view.w, width: W, height: H }),
  point: () => [markX(current), markY(current)],
};
})(globalThis.hjsearch);
