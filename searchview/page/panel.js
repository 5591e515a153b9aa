// The texts beside the plane: the problem, the inputs as typed, the block shown (its trace, the
// decision and its numbers, the trials and the cost) and how far the result is from the problem's
// minimum. Every number is the engine's, in its reading form.
(function (hj) {
'use strict';
const $ = (id) => document.getElementById(id);

// The start and the step as they were typed.
function typedText(fields) {
  return 'Число переменных: ' + fields.count + '; начальная точка: ' + fields.coordinates.join('; ') + '; длина шага: ' + fields.step +
    ' (как введены).';
}

// The problem as the engine states it.
function problemText(problem) {
  return 'Задача: минимум f(x) = ' + problem.value + ' при ограничениях ' +
    problem.constraints.join(', ') + '; вне области значение функции — штраф ' + problem.penaltyText +
    '; порог сравнения ' + problem.thresholdText + '.';
}

// How far the point found is from the problem's constrained minimum (the engine's numbers).
function distanceText(r, reading, problem) {
  if (r.code !== 0) return '';
  const [known, distance, difference] = r.distance;
  const minimum = '(' + problem.minimum.join(', ') + ')';
  // Outside the region the value is the penalty, and f − 44 says nothing.
  let t = known ? '|x − ' + minimum + '| = ' + reading(distance) : '';
  if (known && r.feasible !== 0) t += ', f − ' + problem.minimumValue + ' = ' + reading(difference);
  if (r.feasible === 0) t = 'Допустимая точка не найдена: найденная точка лежит вне области.' + (t ? ' ' + t : '');
  return t;
}

// The block panel for kept block `i` of `run`; `requested` is the block number the address asked
// for, when it was thinned out.
function showBlock(run, i, requested, reading, problem) {
  $('result').hidden = !(run.code === 0 && i === run.K - 1);
  $('blockTitle').textContent = hj.block.blockTitle(run, i, requested);
  $('trace').textContent = run.traceLines(i).join('\n');
  const said = hj.explain.decision(run, i, reading, problem.thresholdText);
  $('decision').textContent = said.text;
  $('decision').title = 'точно: ' + said.exact;
  $('trials').replaceChildren(...hj.explain.trialsOf(run, i).map((t) => {
    const li = document.createElement('li');
    li.className = t.kept ? 'kept' : 'rejected';
    li.textContent = (t.sign === '+' ? '+шаг: ' : '−шаг: ') + hj.explain.trialText(run, i, t, reading);
    li.title = 'точно: x = ' + String(t.coordinate) + ', f = ' + String(t.value);
    return li;
  }));
  $('cost').textContent = hj.explain.costText(run, i);
  $('values').replaceChildren(...hj.block.blockRows(run, i).map(([name, text]) => {
    const tr = document.createElement('tr');
    for (const t of [name, text]) {
      const td = document.createElement('td'); td.textContent = t; tr.appendChild(td);
    }
    return tr;
  }));
}

hj.panel = { typedText, problemText, distanceText, showBlock };
})(globalThis.hjsearch);
