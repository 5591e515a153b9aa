// What the block panel says of a block: its title, its kind in words and the rows of its values,
// each number at full precision as the browser writes the engine's exact double (the shortest
// text that reads back as it).
(function (hj) {
'use strict';
const data = hj.run || require('./run.js');

function kindText(run, i) {
  const { C } = run;
  switch (C.kind[i]) {
    case data.START: return 'начальная точка';
    case data.PROBE: return 'пробный шаг по x' + C.coord[i] + ': ' +
      ['', 'на +шаг', 'на −шаг', 'без изменения'][C.out[i]];
    case data.PATTERN: return 'поиск по образцу';
    case data.RETURN: return 'замена базисной точки (возврат)';
    default: return 'уменьшение длины шага';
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

// The rows of the values table of block i, as pairs [name, text].
function blockRows(run, i) {
  const { N, C } = run;
  const NT = String;
  const rows = [['Блок', kindText(run, i)],
    ['Режим', C.mode[i] ? 'поиск по образцу' : 'базисный'],
    ['Длина шага', NT(C.step[i])],
    ['Вычислений функции', String(C.ev[i])]];
  if (run.hasPoint(i)) {
    rows.push(['Значение функции', NT(C.val[i])]);
    for (let k = 0; k < N; k++) rows.push(['x' + (k + 1), NT(C.x[k][i])]);
  }
  rows.push(['Значение в базисной точке', NT(C.bval[i])]);
  for (let k = 0; k < N; k++) rows.push(['базисная x' + (k + 1), NT(C.b[k][i])]);
  return rows;
}

hj.block = { kindText, blockTitle, blockRows };
if (typeof module !== 'undefined') module.exports = hj.block;
})(globalThis.hjsearch = globalThis.hjsearch || {});
