'use strict';
// Runs the engine module on runs given as JSON, all in this one process, with the table made,
// and prints for each its code and its table (base64) as one JSON line.
//
//     node engine_table.js ENGINE.js RUNS.json
// RUNS.json: [{"input": "2\n5\n5\n2\n", "stopAt": -1}, ...]
const fs = require('fs');
const path = require('path');

const [enginePath, runsPath] = process.argv.slice(2);
const createHjEngine = require(path.resolve(enginePath));

createHjEngine().then((m) => {
  const runs = JSON.parse(fs.readFileSync(runsPath, 'utf8'));
  m._hj_make_table(1);
  for (const { input, stopAt } of runs) {
    const bytes = Buffer.from(input, 'utf8');
    const at = m._malloc(bytes.length + 1);
    m.HEAPU8.set(bytes, at);
    const code = m._hj_run_until(at, bytes.length, 0, stopAt);
    m._free(at);
    const p = m._hj_table();
    const table = Buffer.from(m.HEAPU8.subarray(p, m.HEAPU8.indexOf(0, p)));
    process.stdout.write(JSON.stringify({ code, table: table.toString('base64') }) + '\n');
  }
  // Without the table asked, none is made.
  m._hj_make_table(0);
  const bytes = Buffer.from('2\n5\n5\n2\n');
  const at = m._malloc(bytes.length + 1);
  m.HEAPU8.set(bytes, at);
  m._hj_run(at, bytes.length, 0);
  m._free(at);
  process.stdout.write(JSON.stringify({ unasked: m.UTF8ToString(m._hj_table()) }) + '\n');
});
