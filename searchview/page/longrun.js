// A long run: the slider by block number, the stretch a thinned run left out marked under it,
// the event keys from the block number shown, the charts zoomed together (wheel, drag, click to a
// block, all the blocks), the log scale's switch and the blocks by kind. The numbers are the engine's.
(function (hj) {
'use strict';
const navigate = hj.navigate || require('./navigate.js');
const charts = hj.charts || require('./charts.js');
const { say } = hj.words || require('./words.js');

// The fewest blocks a zoomed chart shows.
const LEAST_SPAN = 10;

// The blocks from … to zoomed by `factor` (below 1 in) about block `at`, which stays in place.
function zoomRange(from, to, total, factor, at) {
  const whole = Math.max(total, 1);
  if (whole - 1 <= LEAST_SPAN) return { from: 1, to: whole };
  const span = Math.min(whole - 1, Math.max(LEAST_SPAN, Math.round((to - from) * factor)));
  const share = to > from ? (at - from) / (to - from) : 0.5;
  let start = Math.round(at - share * span);
  start = Math.max(1, Math.min(whole - span, start));
  return { from: start, to: start + span };
}

// The blocks between pixels x0 and x1 of a chart; null for a click.
function dragRange(width, from, to, x0, x1) {
  if (Math.abs(x1 - x0) < 4) return null;
  const a = charts.blockAt(width, from, to, Math.min(x0, x1));
  const b = charts.blockAt(width, from, to, Math.max(x0, x1));
  return b - a >= 1 ? { from: a, to: b } : null;
}

// The kept index of the next (direction 1) or previous (-1) block after block `number` that begins
// the event ('sweep', 'pattern', 'reduce'); without one, the kept block nearest to `number`.
function eventFrom(run, number, event, direction) {
  const near = run.nearestIndex(number);
  let j = near;
  if (direction > 0 ? run.columns.number[j] <= number : run.columns.number[j] >= number) j += direction;
  for (; j >= 0 && j < run.keptBlocks; j += direction) {
    if (navigate.begins(run, j, event)) return j;
  }
  return near;
}

// The blocks by kind (the engine's counts and total), named as the legend and the table name them.
function kindCountsText(kinds, total) {
  const [start, probe, pattern, back, reduce] = kinds;
  return say('longrun.kinds', { start, probe, pattern, return: back, reduce, total });
}

// Where blocks were left out; '' when none was.
function leftOutText(leftOut) {
  const [count, first, last, stride] = leftOut;
  if (!count) return '';
  return say('longrun.leftOut', { first, last, stride, count });
}

// Where block `number` of `total` lies on the slider's track, from 0 to 1.
function sliderShare(total, number) {
  return total > 1 ? (number - 1) / (total - 1) : 0;
}

// Wires the slider and the charts' controls; page.run(), page.charts() are those shown and
// page.go(index, number) shows a kept block for a block number.
function wire(page) {
  const $ = (id) => document.getElementById(id);
  const slider = $('slider');
  const canvases = ['chartValue', 'chartStep', 'chartEval'].map($);
  const element = (tag, props) => Object.assign(document.createElement(tag), props);
  // The controls stand in the page.
  const marks = $('sliderMarks'), logBox = $('logScale'), reset = $('chartsWhole');
  const range = $('chartRange'), thinned = $('thinnedMark'), counts = $('kindCounts');
  const heading = $('chartValueHeading');
  const plainHeading = heading.textContent;

  const run = () => page.run();
  function drawMarks() {
    const shownRun = run();
    marks.width = slider.offsetWidth;
    marks.style.width = slider.offsetWidth + 'px';
    const marksContext = marks.getContext('2d');
    marksContext.clearRect(0, 0, marks.width, marks.height);
    if (!shownRun || !shownRun.leftOut[0]) return;
    const inset = 8, track = marks.width - 2 * inset;  // the thumb keeps 8 px from the ends
    const x0 = inset + sliderShare(shownRun.total, shownRun.leftOut[1]) * track;
    const x1 = inset + sliderShare(shownRun.total, shownRun.leftOut[2]) * track;
    marksContext.fillStyle = '#a35200';
    marksContext.fillRect(x0, 2, Math.max(x1 - x0, 2), 5);
  }
  if (typeof ResizeObserver === 'function') new ResizeObserver(drawMarks).observe(slider);

  function showRange() {
    const chartsShown = page.charts(), shownRun = run();
    if (!chartsShown || !shownRun) return;
    const chartView = chartsShown.view();
    range.textContent = say('longrun.range', { from: chartView.from, to: chartView.to, total: shownRun.total });
    reset.disabled = chartView.from === 1 && chartView.to === Math.max(shownRun.total, 1);
    heading.textContent = chartView.log ? say('longrun.logHeading') : plainHeading;
  }
  function setView(view) {
    const chartsShown = page.charts();
    if (!chartsShown) return;
    chartsShown.setView(view);
    showRange();
  }
  logBox.onchange = () => setView({ log: logBox.checked });
  reset.onclick = () => setView({ from: 1, to: Math.max(run().total, 1) });

  for (const canvas of canvases) {
    const pixel = (e) => {
      const box = canvas.getBoundingClientRect();
      return (e.clientX - box.left - canvas.clientLeft) * canvas.width / canvas.clientWidth;
    };
    canvas.addEventListener('wheel', (e) => {
      const chartsShown = page.charts();
      if (!chartsShown) return;
      e.preventDefault();
      const chartView = chartsShown.view();
      const at = charts.blockAt(canvas.width, chartView.from, chartView.to, pixel(e));
      setView(zoomRange(chartView.from, chartView.to, run().total, e.deltaY < 0 ? 1 / 1.5 : 1.5, at));
    }, { passive: false });
    let drag = null;
    canvas.addEventListener('pointerdown', (e) => {
      if (!page.charts()) return;
      drag = { x0: pixel(e), x1: pixel(e) };
      canvas.setPointerCapture(e.pointerId);
    });
    canvas.addEventListener('pointermove', (e) => {
      if (!drag) return;
      drag.x1 = pixel(e);
      page.charts().draw(undefined, [drag.x0, drag.x1]);
    });
    canvas.addEventListener('pointerup', () => {
      const dragged = drag, chartsShown = page.charts();
      drag = null;
      if (!dragged || !chartsShown) return;
      const chartView = chartsShown.view();
      const chosen = dragRange(canvas.width, chartView.from, chartView.to, dragged.x0, dragged.x1);
      if (chosen) { setView(chosen); return; }
      chartsShown.draw();
      const number = charts.blockAt(canvas.width, chartView.from, chartView.to, dragged.x1);
      page.go(run().nearestIndex(number), number);
    });
    canvas.addEventListener('pointercancel', () => { drag = null; if (page.charts()) page.charts().draw(); });
  }

  // A run shown.
  function show() {
    const shownRun = run();
    slider.min = '1';
    slider.max = String(Math.max(shownRun.total, 1));
    drawMarks();
    thinned.textContent = '';
    const said = leftOutText(shownRun.leftOut);
    if (said) {
      const swatch = element('i', { className: 'swatch thinned' });
      thinned.append(swatch, say('longrun.marked', { said }));
    }
    counts.textContent = shownRun.keptBlocks ? kindCountsText(shownRun.kinds, shownRun.total) : '';
    reset.disabled = true;
    if (shownRun.keptBlocks && logBox.checked) setView({ log: true });
    showRange();
  }

  // For tools that inspect the page.
  hj.longrun.shown = () => (page.charts() ? page.charts().shown() : null);
  return { show };
}

hj.longrun = { LEAST_SPAN, zoomRange, dragRange, eventFrom, kindCountsText, leftOutText, sliderShare,
  wire };
if (typeof module !== 'undefined') module.exports = hj.longrun;
})(globalThis.hjsearch = globalThis.hjsearch || {});
