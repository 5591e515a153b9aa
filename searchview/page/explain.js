// What a block did and why, in words with the search's own numbers: the trials of a probe, the
// decision that ended the block and what it cost. The numbers are the engine's (its block
// details); a text is a list of parts, words and numbers ({ v }), each number written by the
// engine in its reading form with its exact value a hover or a tap away. Nothing is computed.
(function (hj) {
'use strict';
const data = hj.run || require('./run.js');
const { parts: words, say } = hj.words || require('./words.js');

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
  return words(feasible ? 'value.f' : 'value.penalty', { value: N(value) });
}

// A trial in words: «x1 + 2 = 7: f = 108 < 300, accepted».
function trialParts(run, i, t) {
  const det = detailOf(run, i);
  return words(t.kept ? 'trial.kept' : 'trial.rejected', { move: moveParts(run, i, t.up),
    coordinate: N(t.coordinate), value: valueParts(t.value, t.feasible), limit: N(det[4]) });
}

// The decision of block i in one line, with the numbers that made it (`threshold` the double of
// 1E-8), and the comparison's d = base value − 1E-8 as the search computed it, for a hover.
function decision(run, i, threshold) {
  const { C } = run;
  const det = detailOf(run, i);
  const compared = { after: N(det[7]), base: N(det[5]), threshold: N(threshold) };
  const margin = C.kind[i] > data.PROBE ? det[6] : null;
  let parts;
  switch (C.kind[i]) {
    case data.START:
      parts = words(det[8] === 1 ? 'decision.startInside' : 'decision.startOutside', { value: N(C.val[i]) });
      break;
    case data.PROBE: {
      const kept = trialsOf(run, i).find((t) => t.kept);
      parts = kept
        ? words('decision.probeKept', { value: valueParts(kept.value, kept.feasible), limit: N(det[4]) })
        : words('decision.probeUnchanged', { limit: N(det[4]), coordinate: C.coord[i] });
      break;
    }
    case data.PATTERN:
      parts = words('decision.pattern', compared);
      break;
    case data.RETURN:
      parts = words('decision.return', compared);
      break;
    default:
      parts = words('decision.reduce', { ...compared, before: N(det[2]), reduced: N(det[3]) });
  }
  return { parts, margin };
}

// What block i cost: the evaluation count before and after it.
function costText(run, i) {
  const det = detailOf(run, i);
  return say('cost', { before: det[0], after: det[1] });
}

hj.explain = { N, plain, detailOf, trialsOf, moveParts, valueParts, trialParts, decision, costText };
if (typeof module !== 'undefined') module.exports = hj.explain;
})(globalThis.hjsearch = globalThis.hjsearch || {});
