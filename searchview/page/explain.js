// What a block did and why, in words with the search's own numbers: the trials of a probe, the
// decision that ended the block and what it cost. The numbers are the engine's (its block
// details); a text is a list of parts, words and numbers ({ v }), each number written by the
// engine in its reading form with its exact value a hover or a tap away. Nothing is computed.
(function (hj) {
'use strict';
const data = hj.run || require('./run.js');

// A number for reading.
const N = (v) => ({ v });
// The parts as plain text, the numbers in reading form.
const plain = (parts, reading) => parts.map((p) => (typeof p === 'string' ? p : reading(p.v))).join('');

// The engine's details of kept block i (DETAIL doubles; see the engine's hj_block_detail).
function detailOf(run, i) {
  return run.C.det.subarray(i * data.DETAIL, (i + 1) * data.DETAIL);
}

// The trials of probe block i: +step first, −step when it was tried; each with the coordinate
// tried, the value there, whether it lies in the region, whether the probe kept it, whether it
// went up x_k (a negative step goes down first), and the point on the plane (the block's point
// with the probed coordinate set to the trial's).
function trialsOf(run, i) {
  const { C } = run;
  if (C.kind[i] !== data.PROBE) return [];
  const t0 = i * data.TRIALS, count = C.tri[t0], det = detailOf(run, i);
  const k = C.coord[i];
  const list = [];
  for (let t = 0; t < count; t++) {
    const coordinate = C.tri[t0 + 1 + 2 * t], value = C.tri[t0 + 2 + 2 * t];
    list.push({
      sign: t === 0 ? '+' : '−', up: (t === 0) === (C.step[i] > 0), coordinate, value,
      feasible: det[9 + t] === 1,
      kept: (C.out[i] === 1 && t === 0) || (C.out[i] === 2 && t === 1),
      x1: k === 1 ? coordinate : run.px(i), x2: k === 2 ? coordinate : run.py(i),
    });
  }
  return list;
}

// The move of a trial as the class writes it: «x1 + 2», «x1 − 2», by the way x_k went.
function moveParts(run, i, up) {
  return ['x' + run.C.coord[i] + (up ? ' + ' : ' − '), N(Math.abs(run.C.step[i]))];
}

// A value, or outside the region the penalty that stands for it.
function valueParts(value, feasible) {
  return feasible ? ['f = ', N(value)] : ['вне области, штраф ', N(value)];
}

// A trial in words: «x1 + 2 = 7: f = 108 < 300, принят».
function trialParts(run, i, t) {
  const det = detailOf(run, i);
  return [...moveParts(run, i, t.up), ' = ', N(t.coordinate), ': ', ...valueParts(t.value, t.feasible),
    t.kept ? ' < ' : ' ≥ ', N(det[4]), t.kept ? ', принят' : ', отвергнут'];
}

// The decision of block i in one line, with the numbers that made it (`threshold` the double of
// 1E-8), and the comparison's d = base value − 1E-8 as the search computed it, for a hover.
function decision(run, i, threshold) {
  const { C } = run;
  const det = detailOf(run, i);
  const compare = (sign) => [N(det[7]), ' ' + sign + ' ', N(det[5]), ' − ', N(threshold)];
  const margin = C.kind[i] > data.PROBE ? det[6] : null;
  let parts;
  switch (C.kind[i]) {
    case data.START:
      parts = det[8] === 1 ? ['начальная точка в области: f = ', N(C.val[i])]
        : ['начальная точка вне области: штраф ', N(C.val[i])];
      break;
    case data.PROBE: {
      const kept = trialsOf(run, i).find((t) => t.kept);
      parts = kept
        ? [...valueParts(kept.value, kept.feasible), ' < ', N(det[4]), ': пробный шаг принят']
        : ['в обеих пробах f не ниже ', N(det[4]), ': x' + C.coord[i] + ' не меняется'];
      break;
    }
    case data.PATTERN:
      parts = [...compare('<'), ': поиск по образцу'];
      break;
    case data.RETURN:
      parts = [...compare('≥'), ': замена базисной точки (возврат к ней)'];
      break;
    default:
      parts = [...compare('≥'), ': шаг ', N(det[2]), ' → ', N(det[3])];
  }
  return { parts, margin };
}

// What block i cost: the evaluation count before and after it.
function costText(run, i) {
  const det = detailOf(run, i);
  return 'количество вычислений функции: ' + det[0] + ' → ' + det[1];
}

hj.explain = { N, plain, detailOf, trialsOf, moveParts, valueParts, trialParts, decision, costText };
if (typeof module !== 'undefined') module.exports = hj.explain;
})(globalThis.hjsearch = globalThis.hjsearch || {});
