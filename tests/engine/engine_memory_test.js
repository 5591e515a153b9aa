'use strict';
// A run that the module's memory cannot hold ends with its message, and the module runs the next
// run as before: a ten-variable run of 11,037,060 blocks with its whole trace kept, and with its
// table made, on the module the page embeds (its path in HJ_ENGINE).
const assert = require('node:assert/strict');
const path = require('node:path');
const test = require('node:test');

const createHjEngine = require(path.resolve(process.env.HJ_ENGINE));
const OUT_OF_MEMORY = 1000;
const LONG = '10\n1E5\n1E5\n0\n0\n0\n0\n0\n0\n0\n0\n0.01\n';
const SHORT = '2\n5\n5\n2\n';

function run(m, input, keepTrace) {
  const bytes = Buffer.from(input, 'utf8');
  const at = m._malloc(bytes.length + 1);
  m.HEAPU8.set(bytes, at);
  const code = m._hj_run(at, bytes.length, keepTrace);
  m._free(at);
  return code;
}

// What a run leaves for the page: its code, texts and counts.
function left(m, code) {
  return {
    code, message: m.UTF8ToString(m._hj_error_message()),
    explanation: m.UTF8ToString(m._hj_explanation()), trace: m.UTF8ToString(m._hj_trace()),
    report: m.UTF8ToString(m._hj_report()), table: m.UTF8ToString(m._hj_table()),
    total: m._hj_total_blocks(), kept: m._hj_kept_blocks(),
  };
}

for (const [what, keepTrace, table] of [['whole trace', 1, 0], ['table', 0, 1]]) {
  test(`a run whose ${what} the memory cannot hold says so, and the next run is as before`, async () => {
    const m = await createHjEngine();
    m._hj_make_table(table);
    const before = left(m, run(m, SHORT, 1));
    assert.equal(before.code, 0);
    const failed = left(m, run(m, LONG, keepTrace));
    console.log(failed.message);
    assert.equal(failed.code, OUT_OF_MEMORY);
    const words = failed.message.match(
      /^не хватило памяти: блоков пройдено (\d+), занято (\d+) МБ, не нашлось ещё (\d+) МБ$/);
    assert.ok(words, failed.message);
    const [blocks, held, wanted] = words.slice(1).map(Number);
    assert.ok(blocks > 1e6 && blocks < 11037060, failed.message);
    assert.ok(held > 500 && held + wanted > 2048, failed.message);  // more than the 2 GB it may have
    // Nothing of the run is left but its message.
    assert.deepEqual({ ...failed, message: '' }, {
      code: OUT_OF_MEMORY, message: '', explanation: '', trace: '', report: '', table: '', total: 0, kept: 0,
    });
    assert.deepEqual(left(m, run(m, SHORT, 1)), before);
  });
}
