'use strict';
// The blocks a page shows, made as the page makes them: the engine embedded in the page runs the
// run its data names (the typed texts, stopped where the program was stopped). Prints one JSON
// object: the page's data, the engine's counts and every kept block, its numbers written as a
// browser writes the engine's doubles.
//
//     node page_blocks.js PAGE.html
const fs = require('fs');
const path = require('path');

const file = process.argv[2];
const html = fs.readFileSync(file, 'utf8');
const element = (open) => {
  const start = html.indexOf(open);
  if (start < 0) throw new Error('the page has no ' + open);
  const from = html.indexOf('>', start) + 1;
  return html.slice(from, html.indexOf('</script>', from));
};
const data = JSON.parse(element('<script type="application/json" id="hj-data">'));
const engineText = element('<script id="hj-engine">');
// The module as the page carries it: gzip-compressed, in base64.
const wasmBinary = require('zlib').gunzipSync(
  Buffer.from(element('<script type="application/octet-stream" id="hj-module">'), 'base64'));
const createHjEngine = new Function('require', 'module', 'exports', '__filename', '__dirname',
  engineText + '\nreturn createHjEngine;')(require, {}, {}, path.resolve(file), path.dirname(path.resolve(file)));

createHjEngine({ wasmBinary }).then((m) => {
  const inputs = data.inputs || ['2', '5', '5', '2'];
  const lines = inputs.map((t) => t + '\n').join('');
  const size = m.lengthBytesUTF8(lines);
  const at = m._malloc(size + 1);
  m.stringToUTF8(lines, at, size + 1);
  const stopped = data.ending && (data.ending.kind === 'interrupted' || data.ending.kind === 'outputClosed');
  const code = m._hj_run_until(at, size, 0, stopped ? data.ending.blocks : -1);
  const kept = m._hj_kept_blocks();
  const n = m.HEAPF64[m._hj_inputs() / 8];
  const out = [];
  for (let i = 0; i < kept; i++) {
    const p = m._hj_block(i) / 8;
    const b = Array.from(m.HEAPF64.subarray(p, p + 10 + 2 * n));
    out.push({
      number: b[0], kind: b[1], coordinate: b[2], outcome: b[3], pattern: b[4],
      evaluations: b[6], step: String(b[7]), value: String(b[8]), baseValue: String(b[9]),
      point: b.slice(10, 10 + n).map(String), base: b.slice(10 + n).map(String),
      lines: m.UTF8ToString(m._hj_block_lines(i)).replace(/\n$/, '').split('\n'),
    });
  }
  process.stdout.write(JSON.stringify({
    data, code, n, total: m._hj_total_blocks(), kept, stride: m._hj_middle_stride(),
    message: m.UTF8ToString(m._hj_error_message()), explanation: m.UTF8ToString(m._hj_explanation()),
    report: m.UTF8ToString(m._hj_report()), blocks: out,
  }));
});
