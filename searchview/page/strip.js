// The strip of a run of three or more variables: a row for each coordinate with the probe of it
// in the sweep shown (the sweep of the current block, or the one before it): the value the trials
// had to fall below, each trial's value, kept or rejected, and what became of the coordinate. So
// the class sees x3 … xn tried on both sides with f unchanged, and left where they are. The
// numbers are the engine's, in its reading form.
(function (hj) {
'use strict';
const { say } = hj.words || require('./words.js');

// The kept indices [first, last] of the sweep shown at block j: the probes, by rising
// coordinate, that end at the last probe up to j; null before the first probe.
function sweepOf(run, j) {
  const { columns } = run, { probe } = run.names.kinds;
  let last = j;
  while (last >= 0 && columns.kind[last] !== probe) last--;
  if (last < 0) return null;
  let first = last;
  while (first > 0 && columns.kind[first - 1] === probe && columns.coordinate[first - 1] < columns.coordinate[first]) first--;
  return [first, last];
}

// The strip in `box`; `reading` gives a number's reading form, `reads` is the count of the
// coordinates the value reads (the problem's).
function createStrip(box, run, reading, reads) {
  const { variableCount, columns } = run;
  const $ = (tag, text, className) => {
    const e = document.createElement(tag);
    if (text !== undefined) e.textContent = text;
    if (className) e.className = className;
    return e;
  };
  const note = $('p', say(variableCount === reads + 1 ? 'strip.unusedVariable' : 'strip.unusedVariables',
    { first: 'x' + (reads + 1), last: 'x' + variableCount, shown: reads > 1 ? say('strip.two') : 'x1' }), 'note');
  const caption = $('p');
  const table = $('table');
  const head = table.createTHead().insertRow();
  for (const t of ['', 'strip.before', 'strip.plus', 'strip.minus', 'strip.after']) head.appendChild($('th', t && say(t)));
  const body = table.createTBody();
  const rows = [];
  for (let k = 1; k <= variableCount; k++) {
    const row = body.insertRow();
    row.appendChild($('th', 'x' + k));
    for (let c = 0; c < 4; c++) row.insertCell();
    rows.push(row);
  }
  box.replaceChildren(note, caption, table);
  box.hidden = false;
  let drawn = { rows: variableCount, sweep: null, probed: 0, current: 0 };

  // A trial's cell: its mark and its value (or the penalty).
  function trialCell(cell, t, label) {
    cell.replaceChildren();
    if (!t) { cell.textContent = '—'; cell.title = say('strip.notNeeded'); return; }
    cell.append($('i', undefined, 'swatch ' + (t.kept ? 'kept' : 'rejected')),
      t.feasible ? reading(t.value) : label(t));
    cell.title = say('strip.trial', { verdict: say(t.kept ? 'trial.accepted' : 'trial.refused'),
      x: reading.exact(t.coordinate), f: reading.exact(t.value) });
  }

  // The strip at kept block `current`; `label` is the trials' label of the plane.
  function draw(current, label) {
    const sweep = sweepOf(run, current);
    const probeOf = new Map();
    if (sweep) for (let i = sweep[0]; i <= sweep[1]; i++) probeOf.set(columns.coordinate[i], i);
    caption.textContent = !sweep ? say('strip.beforeFirst')
      : say(sweep[1] === current ? 'strip.sweep' : 'strip.sweepBefore',
        { first: columns.number[sweep[0]], last: columns.number[sweep[1]] });
    drawn = { rows: variableCount, sweep: sweep && [columns.number[sweep[0]], columns.number[sweep[1]]], probed: probeOf.size,
      current: columns.kind[current] === run.names.kinds.probe ? columns.coordinate[current] : 0 };
    rows.forEach((row, index) => {
      const i = probeOf.get(index + 1), cells = row.cells;
      row.className = i === current ? 'current' : i === undefined ? 'pending' : '';
      if (i === undefined) {
        for (let c = 1; c <= 4; c++) {
          cells[c].replaceChildren('·');
          cells[c].title = say('strip.untried');
        }
        return;
      }
      const words = run.words(i), trials = words.trials;
      cells[1].textContent = reading(words.startValue);
      trialCell(cells[2], trials[0], label);
      trialCell(cells[3], trials[1], label);
      const kept = trials.find((t) => t.kept);
      cells[4].textContent = say(kept ? 'strip.moved' : 'strip.unchanged',
        { value: reading(columns.point[index][i]), sign: kept && kept.sign });
      cells[4].title = '';
    });
  }

  return { draw, drawn: () => drawn };
}

hj.strip = { sweepOf, createStrip };
if (typeof module !== 'undefined') module.exports = hj.strip;
})(globalThis.hjsearch = globalThis.hjsearch || {});
