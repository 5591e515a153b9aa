// The texts beside the plane: the problem, the inputs as typed, the block shown (its trace, the
// decision and its numbers, the trials and the cost) and how far the result is from the problem's
// minimum. Every number is the engine's: `reading(v)` writes its reading form, `reading.exact(v)`
// its exact value, which a hover shows and a click or a tap puts in its place (and back).
(function (hj) {
'use strict';
const $ = (id) => document.getElementById(id);
// A number for reading.
const asNumber = (v) => ({ v });
const { say, parts: words } = hj.words;

// Fills `element` with `parts`: words as text, each number as an element of its own. A number is
// the engine's ({ reading, exact }), or a value ({ v }) that `reading` writes.
function fill(element, parts, reading) {
  element.replaceChildren(...parts.map((p) => {
    if (typeof p === 'string') return p;
    const s = document.createElement('span');
    s.className = 'num';
    s.textContent = s.dataset.reading = p.reading ?? reading(p.v);
    s.dataset.exact = p.exact ?? reading.exact(p.v);
    s.title = say('number.exact', { exact: s.dataset.exact });
    return s;
  }));
  return element;
}
document.addEventListener('click', (e) => {
  const s = e.target instanceof Element && e.target.closest('.num');
  if (!s) return;
  s.textContent = s.classList.toggle('exact') ? s.dataset.exact : s.dataset.reading;
});

// The start and the step as they were typed.
function typedText(fields) {
  return say('page.typed', { count: fields.count, start: fields.coordinates.join('; '), step: fields.step });
}

// The problem as the engine states it.
function showProblem(problem, reading) {
  fill($('problem'), words('page.problem', { value: problem.value, constraints: problem.constraints.join(', '),
    penalty: asNumber(problem.penalty), threshold: asNumber(problem.threshold) }), reading);
}

// How far the point found is from the problem's constrained minimum (the engine's numbers).
function showDistance(run, reading, problem) {
  const parts = [];
  if (run.code === 0) {
    const [known, distance, difference] = run.distance;
    const minimum = '(' + problem.minimum.join(', ') + ')';
    if (run.feasible === 0) parts.push(say('distance.infeasible'));
    if (known) {
      if (parts.length) parts.push(' ');
      parts.push(...words('distance.distance', { minimum, value: problem.minimumValue, distance: asNumber(distance) }));
    }
    // Outside the region the value is the penalty, and f − 44 says nothing.
    if (known && run.feasible !== 0) {
      parts.push(...words('distance.difference', { value: problem.minimumValue, difference: asNumber(difference) }));
    }
  }
  fill($('distance'), parts, reading);
}

// The scale of the plane: the width of x1 it shows.
function showScale(width, reading) {
  fill($('scale'), words('plane.scale', { width: asNumber(width) }), reading);
}

// The block panel for kept block `index` of `run`, in the engine's words; `requested` is the block
// number the address asked for, when it was thinned out.
function showBlock(run, index, requested, reading) {
  const words = run.words(index, requested);
  $('result').hidden = !(run.code === 0 && index === run.keptBlocks - 1);
  $('blockTitle').textContent = words.title;
  $('trace').textContent = words.trace.join('\n');
  fill($('decision'), words.decision, reading).title = words.decisionNote;
  $('trials').replaceChildren(...words.trials.map((trial) => {
    const item = fill(document.createElement('li'), trial.parts, reading);
    item.className = trial.kept ? 'kept' : 'rejected';
    return item;
  }));
  $('cost').textContent = words.cost;
  $('values').replaceChildren(...words.rows.map((row) => {
    const tableRow = document.createElement('tr');
    tableRow.appendChild(document.createElement('td')).textContent = row.name;
    fill(tableRow.appendChild(document.createElement('td')), row.parts, reading);
    return tableRow;
  }));
  return words;
}

hj.panel = { fill, typedText, showProblem, showDistance, showScale, showBlock };
})(globalThis.hjsearch);
