// What the block panel says of a block: its title, what it did in words and the rows of its
// values, each number for reading ({ v }: the engine's reading form, its exact value a hover or
// a tap away).
(function (hj) {
'use strict';
const data = hj.run || require('./run.js');
const explain = hj.explain || require('./explain.js');
const { say, parts } = hj.words || require('./words.js');

// What block i did, as parts: a probe with its coordinate and the way it moved it.
function kindParts(run, i) {
  const { C } = run;
  switch (C.kind[i]) {
    case data.START: return parts('kind.start');
    case data.PROBE: return parts('kind.probe', { coordinate: C.coord[i],
      move: C.out[i] === 3 ? parts('probe.unchanged') : explain.moveParts(run, i, (C.out[i] === 1) === (C.step[i] > 0)) });
    case data.PATTERN: return parts('kind.pattern');
    case data.RETURN: return parts('kind.return');
    default: return parts('kind.reduce');
  }
}

// The title of kept block i, shown for block `requested` (when given and left out of a thinned
// run, the title says so and names the block shown instead).
function blockTitle(run, i, requested) {
  const { C } = run;
  const values = { number: C.num[i], total: run.total, requested };
  if (requested === undefined || requested === null || requested === C.num[i]) return say('block.title', values);
  if (!(requested >= 1 && requested <= run.total)) return say('block.titleMissing', values);
  return say('block.titleThinned', values);
}

// The rows of the values table of block i, as pairs [name, parts].
function blockRows(run, i) {
  const { N, C } = run;
  const V = (v) => [explain.N(v)];
  const rows = [[say('row.action'), kindParts(run, i)],
    [say('row.mode'), parts(C.mode[i] ? 'mode.afterPattern' : 'mode.fromBase')],
    [say('row.step'), V(C.step[i])],
    [say('chart.evaluations'), [String(C.ev[i])]]];
  if (run.hasPoint(i)) {
    rows.push([say('row.value'), V(C.val[i])]);
    for (let k = 0; k < N; k++) rows.push(['x' + (k + 1), V(C.x[k][i])]);
  }
  rows.push([say('chart.value'), V(C.bval[i])]);
  for (let k = 0; k < N; k++) rows.push([say('row.baseCoordinate', { k: k + 1 }), V(C.b[k][i])]);
  return rows;
}

hj.block = { kindParts, blockTitle, blockRows };
if (typeof module !== 'undefined') module.exports = hj.block;
})(globalThis.hjsearch = globalThis.hjsearch || {});
