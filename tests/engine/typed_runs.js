'use strict';
// Runs the engine module on typed inputs given as bytes, all in this one process, and prints for
// each one JSON line with the bytes it gave: the run's code, the transcript it shows (the head,
// then the trace and the report) as its SHA-256 and its head, and the explanation, each byte for
// byte (base64), as a pipe and standard error get them from the program.
//
//     node typed_runs.js ENGINE.js INPUTS.json
// INPUTS.json: ["base64 of the bytes typed", ...]
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');

const [enginePath, inputsPath] = process.argv.slice(2);
const createHjEngine = require(path.resolve(enginePath));

// The bytes of the engine's text at `pointer`, up to its zero byte.
const bytesAt = (m, pointer) => Buffer.from(m.HEAPU8.subarray(pointer, m.HEAPU8.indexOf(0, pointer)));

createHjEngine().then((m) => {
  const inputs = JSON.parse(fs.readFileSync(inputsPath, 'utf8'));
  for (const input of inputs) {
    const bytes = Buffer.from(input, 'base64');
    const at = m._malloc(bytes.length + 1);
    m.HEAPU8.set(bytes, at);
    const code = m._hj_run(at, bytes.length, 1);
    m._free(at);
    const head = bytesAt(m, m._hj_transcript_head());
    const shown = crypto.createHash('sha256').update(head).update(bytesAt(m, m._hj_trace()))
      .update(bytesAt(m, m._hj_report())).digest('hex');
    process.stdout.write(JSON.stringify({
      code,
      shown,
      head: head.toString('base64'),
      message: bytesAt(m, m._hj_error_message()).toString('latin1'),
      explanation: bytesAt(m, m._hj_explanation()).toString('base64'),
    }) + '\n');
  }
});
