// What the block panel says of a block: its title, what it did in words and the rows of its
// values, each number for reading ({ v }: the engine's reading form, its exact value a hover or
// a tap away).
(function (hj) {
'use strict';
const data = hj.run || require('./run.js');
const explain = hj.explain || require('./explain.js');

// What block i did, as parts: a probe with its coordinate and the way it moved it.
function kindParts(run, i) {
  const { C } = run;
  switch (C.kind[i]) {
    case data.START: return ['начальная точка'];
    case data.PROBE: return ['пробный шаг по x' + C.coord[i] + ' (',
      ...(C.out[i] === 3 ? ['без изменения'] : explain.moveParts(run, i, (C.out[i] === 1) === (C.step[i] > 0))), ')'];
    case data.PATTERN: return ['поиск по образцу'];
    case data.RETURN: return ['замена базисной точки (возврат к ней)'];
    default: return ['уменьшение длины шага'];
  }
}

// The title of kept block i, shown for block `requested` (when given and left out of a thinned
// run, the title says so and names the block shown instead).
function blockTitle(run, i, requested) {
  const { C } = run;
  const title = 'Блок ' + C.num[i] + ' из ' + run.total;
  if (requested === undefined || requested === null || requested === C.num[i]) return title;
  if (!(requested >= 1 && requested <= run.total)) return title + ' (блока ' + requested + ' в прогоне нет)';
  return 'Блока ' + requested + ' из ' + run.total + ' на странице нет (прогон прорежен);' +
    ' показан ближайший сохранённый — блок ' + C.num[i];
}

// The rows of the values table of block i, as pairs [name, parts].
function blockRows(run, i) {
  const { N, C } = run;
  const V = (v) => [explain.N(v)];
  const rows = [['Действие', kindParts(run, i)],
    ['Режим', [C.mode[i] ? 'после поиска по образцу' : 'от базисной точки']],
    ['Длина шага', V(C.step[i])],
    ['Количество вычислений функции', [String(C.ev[i])]]];
  if (run.hasPoint(i)) {
    rows.push(['Значение функции', V(C.val[i])]);
    for (let k = 0; k < N; k++) rows.push(['x' + (k + 1), V(C.x[k][i])]);
  }
  rows.push(['Значение функции в базисной точке', V(C.bval[i])]);
  for (let k = 0; k < N; k++) rows.push(['базисная x' + (k + 1), V(C.b[k][i])]);
  return rows;
}

hj.block = { kindParts, blockTitle, blockRows };
if (typeof module !== 'undefined') module.exports = hj.block;
})(globalThis.hjsearch = globalThis.hjsearch || {});
