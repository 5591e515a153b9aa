// What a block did and why, in words with the search's own numbers: the trials of a probe, the
// decision that ended the block and what it cost. The numbers are the engine's (its block
// details), written in the engine's reading form by `reading`; nothing here is computed.
(function (hj) {
'use strict';
const data = hj.run || require('./run.js');

// The engine's details of kept block i (DETAIL doubles; see the engine's hj_block_detail).
function detailOf(run, i) {
  return run.C.det.subarray(i * data.DETAIL, (i + 1) * data.DETAIL);
}

// The trials of probe block i: +step first, −step when it was tried; each with the coordinate
// tried, the value there, whether it lies in the region, whether the probe kept it, and the
// point on the plane (the block's point with the probed coordinate set to the trial's).
function trialsOf(run, i) {
  const { C } = run;
  if (C.kind[i] !== data.PROBE) return [];
  const t0 = i * data.TRIALS, count = C.tri[t0], det = detailOf(run, i);
  const k = C.coord[i];
  const list = [];
  for (let t = 0; t < count; t++) {
    const coordinate = C.tri[t0 + 1 + 2 * t], value = C.tri[t0 + 2 + 2 * t];
    list.push({
      sign: t === 0 ? '+' : '−', coordinate, value, feasible: det[9 + t] === 1,
      kept: (C.out[i] === 1 && t === 0) || (C.out[i] === 2 && t === 1),
      x1: k === 1 ? coordinate : run.px(i), x2: k === 2 ? coordinate : run.py(i),
    });
  }
  return list;
}

// A value for reading, or the penalty it is outside the region.
function valueText(reading, value, feasible) {
  return feasible ? reading(value) : 'вне области: штраф ' + reading(value);
}

// A trial in words: «x1 = 7: f = 108 < 300, принят».
function trialText(run, i, t, reading) {
  const det = detailOf(run, i);
  const k = run.C.coord[i];
  return 'x' + k + ' = ' + reading(t.coordinate) + ': f = ' + valueText(reading, t.value, t.feasible) +
    (t.kept ? ' < ' : ' ≥ ') + reading(det[4]) + (t.kept ? ', принят' : ', отвергнут');
}

// The decision of block i in one line, with the numbers that made it, and the same numbers in
// full (the shortest text that reads back as the engine's double) for a hover.
function decision(run, i, reading, threshold) {
  const { C } = run;
  const det = detailOf(run, i);
  const compare = (sign) => reading(det[7]) + ' ' + sign + ' ' + reading(det[5]) + ' − ' + threshold;
  const exactCompare = (sign) => String(det[7]) + ' ' + sign + ' ' + String(det[6]) +
    ' (d = ' + String(det[5]) + ' − ' + threshold + ')';
  switch (C.kind[i]) {
    case data.START:
      return { text: det[8] === 1 ? 'начальная точка в области: f = ' + reading(C.val[i])
        : 'начальная точка вне области: штраф ' + reading(C.val[i]), exact: String(C.val[i]) };
    case data.PROBE: {
      const trials = trialsOf(run, i), kept = trials.find((t) => t.kept);
      const text = kept
        ? valueText(reading, kept.value, kept.feasible) + ' < ' + reading(det[4]) + ': пробный шаг принят'
        : 'ни одна проба не ниже ' + reading(det[4]) + ': x' + C.coord[i] + ' не меняется';
      return { text, exact: trials.map((t) => String(t.value)).join(', ') + ' против ' + String(det[4]) };
    }
    case data.PATTERN:
      return { text: compare('<') + ': поиск по образцу', exact: exactCompare('<') };
    case data.RETURN:
      return { text: compare('≥') + ': замена базисной точки (возврат)', exact: exactCompare('≥') };
    default:
      return { text: compare('≥') + ': шаг ' + reading(det[2]) + ' → ' + reading(det[3]),
        exact: exactCompare('≥') + '; шаг ' + String(det[2]) + ' → ' + String(det[3]) };
  }
}

// What block i cost: the evaluation count before and after it.
function costText(run, i) {
  const det = detailOf(run, i);
  return 'вычислений функции: ' + det[0] + ' → ' + det[1];
}

hj.explain = { detailOf, trialsOf, trialText, decision, costText, valueText };
if (typeof module !== 'undefined') module.exports = hj.explain;
})(globalThis.hjsearch = globalThis.hjsearch || {});
